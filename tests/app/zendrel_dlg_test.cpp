// The main dialog through its real controls: the start state, the form's
// layout and keys, Enumerate, the self-test and the double-click.
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include "app/framework/gdi.h"
#include "app/framework/list_view.h"
#include "app/framework/qt_text.h"
#include "app/framework/shell.h"
#include "app/framework/win_app.h"
#include "app/zendrel_dlg.h"
#include "engine/utf.h"
#include "tests/framework/print_text.h"

namespace fs = std::filesystem;

namespace {

constexpr int kEditIds[] = {IDC_DIRECTORY, IDC_EXCLUDE_DIRS, IDC_EXCLUDE_FILES, IDC_INCLUDE_DIRS,
                            IDC_INCLUDE_FILES};
constexpr int kCheckIds[] = {IDC_RECURSIVE, IDC_FULL_PATH, IDC_NOCASE_DIRS, IDC_NOCASE_FILES};

std::u16string U16(const QString& text) {
    return Utf16FromQString(text);
}

// A scratch directory removed again with the test; the process's current
// directory is put back too, since the self-test reads relative to it.
class ScratchDir {
public:
    ScratchDir() {
        std::string pattern = (fs::temp_directory_path() / "zendrel-dlg-XXXXXX").string();
        m_path = ::mkdtemp(pattern.data());
        m_previous = fs::current_path();
    }
    ~ScratchDir() {
        fs::current_path(m_previous);
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }
    const fs::path& Path() const { return m_path; }
    // Files for each path; a path ending in '/' is a directory.
    void Make(std::initializer_list<const char*> paths) const {
        for (const std::string path : paths) {
            const fs::path full = m_path / path;
            if (path.ends_with('/')) {
                fs::create_directories(full);
            } else {
                fs::create_directories(full.parent_path());
                std::ofstream(full) << "x";
            }
        }
    }
    void Write(const char* path, const std::string& content) const {
        fs::create_directories((m_path / path).parent_path());
        std::ofstream(m_path / path, std::ios::binary) << content;
    }

private:
    fs::path m_path;
    fs::path m_previous;
};

class ZendrelDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetMessageBoxHookForTesting([this](const CString& caption, const CString& text) {
            m_arrBoxes.push_back(caption.Std() + u"|" + text.Std());
        });
        SetShellHookForTesting(
            [this](const ShellRequest& request) { m_arrShell.push_back(request); });
        m_pDlg = std::make_unique<CZendrelDlg>();
        ASSERT_TRUE(m_pDlg->Create());
        QApplication::setActiveWindow(Window());
        ASSERT_TRUE(QTest::qWaitForWindowActive(Window()));
    }
    void TearDown() override {
        m_pDlg.reset();
        SetMessageBoxHookForTesting(nullptr);
        SetShellHookForTesting(nullptr);
    }

    QWidget* Window() const { return m_pDlg->GetSafeHwnd(); }
    QWidget* Control(int nId) const { return m_pDlg->GetDlgItem(nId)->GetSafeHwnd(); }
    QLineEdit* Edit(int nId) const { return static_cast<QLineEdit*>(Control(nId)); }
    QAbstractButton* Button(int nId) const { return static_cast<QAbstractButton*>(Control(nId)); }
    CListView* View() const { return static_cast<CListView*>(Control(IDC_FILE_LIST)); }
    std::u16string Status() const { return U16(static_cast<QLabel*>(Control(IDC_STATUS))->text()); }
    CListCtrl& List() const { return m_pDlg->m_listCtrl; }

    void Type(int nId, const std::string& text) const {
        Edit(nId)->clear();
        QTest::keyClicks(Edit(nId), QString::fromStdString(text));
    }
    void Click(int nId) const { QTest::mouseClick(Button(nId), Qt::LeftButton); }

    std::vector<std::u16string> Rows(int nCol = 0) const {
        std::vector<std::u16string> rows;
        for (int i = 0; i < List().GetItemCount(); ++i) {
            rows.push_back(List().GetItemText(i, nCol).Std());
        }
        return rows;
    }
    std::u16string Heading(int nCol) const {
        return U16(View()->model()->headerData(nCol, Qt::Horizontal).toString());
    }
    int ClientWidth() const {
        CRect rect;
        List().GetClientRect(&rect);
        return rect.Width();
    }
    QPoint RowCenter(int nRow) const {
        return View()->visualRect(View()->model()->index(nRow, 0)).center();
    }
    void DoubleClickRow(int nRow, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const {
        QTest::mouseDClick(View()->viewport(), Qt::LeftButton, modifiers, RowCenter(nRow));
    }

    std::unique_ptr<CZendrelDlg> m_pDlg;
    std::vector<std::u16string> m_arrBoxes;
    std::vector<ShellRequest> m_arrShell;
};

TEST_F(ZendrelDlgTest, StartsWithTheCurrentDirectoryAndAnEmptyForm) {
    EXPECT_EQ(U16(Edit(IDC_DIRECTORY)->text()), Utf16FromFsBytes(fs::current_path().string()));
    for (const int nId : kEditIds) {
        if (nId != IDC_DIRECTORY) {
            EXPECT_TRUE(Edit(nId)->text().isEmpty()) << nId;
        }
    }
    for (const int nId : kCheckIds) {
        EXPECT_EQ(m_pDlg->IsDlgButtonChecked(nId), BST_UNCHECKED) << nId;
    }
    EXPECT_EQ(m_pDlg->IsDlgButtonChecked(IDC_OPEN_FILE), BST_CHECKED);
    EXPECT_EQ(m_pDlg->IsDlgButtonChecked(IDC_OPEN_DIR), BST_UNCHECKED);
    EXPECT_EQ(QApplication::focusWidget(), Edit(IDC_DIRECTORY));

    EXPECT_EQ(Window()->windowTitle(), QStringLiteral("Zendrel"));
    EXPECT_TRUE(Window()->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(Window()->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(Window()->minimumSize(), Window()->maximumSize());

    EXPECT_EQ(List().GetColumnCount(), 1);
    EXPECT_EQ(Heading(0), u"Files found");
    EXPECT_EQ(List().GetColumnWidth(0), ClientWidth());
    EXPECT_EQ(List().GetExtendedStyle(), LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    EXPECT_TRUE(View()->showGrid());
    EXPECT_EQ(View()->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_TRUE(View()->horizontalHeader()->sectionsClickable());
    EXPECT_FALSE(View()->isSortingEnabled());
    EXPECT_EQ(List().GetItemCount(), 0);
    EXPECT_EQ(Status(), u"");

    EXPECT_NE(m_pDlg->m_hIcon, nullptr);
    EXPECT_FALSE(Window()->windowIcon().isNull());
    EXPECT_EQ(reinterpret_cast<HICON>(m_pDlg->SendMessage(WM_QUERYDRAGICON)), m_pDlg->m_hIcon);
}

TEST_F(ZendrelDlgTest, TabVisitsTheControlsInTemplateOrder) {
    const int order[] = {IDC_EXCLUDE_DIRS, IDC_EXCLUDE_FILES, IDC_INCLUDE_DIRS, IDC_INCLUDE_FILES,
                         IDC_RECURSIVE,    IDC_FULL_PATH,     IDC_NOCASE_DIRS,  IDC_NOCASE_FILES,
                         IDC_ENUMERATE,    IDC_TEST_COMPARE,  IDC_FILE_LIST,    IDC_DIRECTORY};
    for (const int nId : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), Control(nId)) << "expected " << nId;
    }
}

TEST_F(ZendrelDlgTest, ControlsSitAtTheirDialogUnits) {
    struct Row {
        int nId;
        int x, y, cx, cy;
    };
    const Row rows[] = {
        {IDC_DIRECTORY, 125, 15, 130, 12}, {IDC_RECURSIVE, 270, 18, 121, 16},
        {IDC_OPEN_DIR, 279, 132, 109, 11}, {IDC_TEST_COMPARE, 125, 128, 88, 15},
        {IDC_FILE_LIST, 0, 146, 395, 125}, {IDC_STATUS, 1, 272, 370, 8},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.nId);
        const CDialog& dlg = *m_pDlg;
        EXPECT_EQ(Control(row.nId)->geometry(),
                  QRect(dlg.DialogUnitsToPixelsX(row.x), dlg.DialogUnitsToPixelsY(row.y),
                        dlg.DialogUnitsToPixelsX(row.cx), dlg.DialogUnitsToPixelsY(row.cy)));
    }
    EXPECT_EQ(Window()->size(),
              QSize(m_pDlg->DialogUnitsToPixelsX(395), m_pDlg->DialogUnitsToPixelsY(281)));
    for (QLabel* pLabel : Window()->findChildren<QLabel*>()) {
        SCOPED_TRACE(pLabel->text().toStdString());
        const bool bLeft = pLabel->text() == QStringLiteral("When double-clicked:") ||
                           pLabel == Control(IDC_STATUS);
        EXPECT_EQ(pLabel->alignment() & Qt::AlignHorizontal_Mask,
                  bLeft ? Qt::AlignLeft : Qt::AlignRight);
    }
}

TEST(ZendrelDlgModalTest, EnterEndsThroughOkAndEscapeThroughCancel) {
    for (const bool bEnter : {true, false}) {
        SCOPED_TRACE(bEnter ? "Enter" : "Escape");
        CZendrelDlg dlg;
        QTimer::singleShot(0, [&] {
            QWidget* pEdit = dlg.GetDlgItem(IDC_EXCLUDE_FILES)->GetSafeHwnd();
            QTest::keyClicks(pEdit, "*.obj");
            QTest::keyClick(pEdit, bEnter ? Qt::Key_Return : Qt::Key_Escape);
        });
        EXPECT_EQ(dlg.DoModal(), bEnter ? IDOK : IDCANCEL);
        EXPECT_EQ(dlg.m_strExclFiles, CString(bEnter ? u"*.obj" : u""));
        EXPECT_FALSE(dlg.m_strDirectory.IsEmpty()) << "set by the start-up";
    }
}

} // namespace
