// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// The main dialog through its real controls: the start state, the form's
// layout and keys, Enumerate, the self-test and the double-click.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include "app/framework/gdi.h"
#include "app/framework/qt/list_view.h"
#include "app/framework/qt/qt_text.h"
#include "app/framework/qt/qt_window.h"
#include "app/framework/shell.h"
#include "app/framework/win_app.h"
#include "app/zendrel_app.h"
#include "app/zendrel_dlg.h"
#include "engine/dir_search.h"
#include "engine/utf.h"
#include "tests/framework/print_text.h"
#include "tests/support/fixture.h"

namespace fs = std::filesystem;

namespace {

constexpr int kEditIds[] = {IDC_DIRECTORY, IDC_EXCLUDE_DIRS, IDC_EXCLUDE_FILES, IDC_INCLUDE_DIRS,
                            IDC_INCLUDE_FILES};
constexpr int kCheckIds[] = {IDC_RECURSIVE, IDC_FULL_PATH, IDC_NOCASE_DIRS, IDC_NOCASE_FILES};

std::u16string U16(const QString& text) {
    return Utf16FromQString(text);
}

std::u16string Joined(std::initializer_list<std::u16string_view> parts) {
    std::u16string text;
    for (const std::u16string_view part : parts) {
        text.append(part);
    }
    return text;
}

std::u16string Count(int n) {
    return Utf16FromFsBytes(std::to_string(n));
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

    QWidget* Window() const { return WidgetFromHwnd(m_pDlg->GetSafeHwnd()); }
    QWidget* Control(int nId) const {
        return WidgetFromHwnd(m_pDlg->GetDlgItem(nId)->GetSafeHwnd());
    }
    QLineEdit* Edit(int nId) const { return static_cast<QLineEdit*>(Control(nId)); }
    QAbstractButton* Button(int nId) const { return static_cast<QAbstractButton*>(Control(nId)); }
    CListView* View() const { return static_cast<CListView*>(Control(IDC_FILE_LIST)); }
    std::u16string Status() const { return U16(static_cast<QLabel*>(Control(IDC_STATUS))->text()); }
    CListCtrl& List() const { return m_pDlg->m_listCtrl; }

    void Type(int nId, const std::string& text) const {
        Edit(nId)->clear();
        QTest::keyClicks(Edit(nId), QString::fromStdString(text));
    }
    // A click, and the walk it may start run to its end.
    void Click(int nId) const {
        Press(nId);
        WaitForWalk();
    }
    void Press(int nId) const { QTest::mouseClick(Button(nId), Qt::LeftButton); }
    // A walk closes the form to input until it ends.
    void WaitForWalk() const {
        ASSERT_TRUE(QTest::qWaitFor([&] { return Control(IDC_ENUMERATE)->isEnabled(); }, 10000));
    }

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
    // As the desktop delivers it: the first click, then the double-click.
    void DoubleClickRow(int nRow, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const {
        QWidget* pViewport = View()->viewport();
        QTest::mouseClick(pViewport, Qt::LeftButton, modifiers, RowCenter(nRow));
        QTest::mouseDClick(pViewport, Qt::LeftButton, modifiers, RowCenter(nRow));
        QTest::mouseRelease(pViewport, Qt::LeftButton, modifiers, RowCenter(nRow));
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

// Of the two radio buttons, Tab visits the checked one.
TEST_F(ZendrelDlgTest, TabVisitsTheControlsInTemplateOrder) {
    for (const int nChecked : {IDC_OPEN_FILE, IDC_OPEN_DIR}) {
        SCOPED_TRACE(nChecked);
        if (nChecked != IDC_OPEN_FILE) {
            Click(nChecked);
        }
        Edit(IDC_DIRECTORY)->setFocus(Qt::OtherFocusReason);
        const int order[] = {
            IDC_EXCLUDE_DIRS, IDC_EXCLUDE_FILES, IDC_INCLUDE_DIRS, IDC_INCLUDE_FILES, IDC_RECURSIVE,
            IDC_FULL_PATH,    IDC_NOCASE_DIRS,   IDC_NOCASE_FILES, nChecked,          IDC_ENUMERATE,
            IDC_TEST_COMPARE, IDC_FILE_LIST,     IDC_DIRECTORY};
        for (const int nId : order) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            EXPECT_EQ(QApplication::focusWidget(), Control(nId)) << "expected " << nId;
        }
    }
}

// Tab and Shift+Tab go on from a radio button's place in the template, the
// unchecked one (reached by a click) included; Shift+Tab from the unchecked
// one stops at the checked one before it.
TEST_F(ZendrelDlgTest, TabFromARadioButtonGoesOnFromItsPlace) {
    struct Row {
        int nRadio;
        bool bBack;
        int nAfter;
    };
    const Row rows[] = {
        {IDC_OPEN_FILE, false, IDC_ENUMERATE},
        {IDC_OPEN_FILE, true, IDC_NOCASE_FILES},
        {IDC_OPEN_DIR, false, IDC_ENUMERATE},
        {IDC_OPEN_DIR, true, IDC_OPEN_FILE},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.nRadio << (row.bBack ? " Shift+Tab" : " Tab"));
        Control(row.nRadio)->setFocus(Qt::OtherFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), Control(row.nRadio));
        QTest::keyClick(Control(row.nRadio), row.bBack ? Qt::Key_Backtab : Qt::Key_Tab,
                        row.bBack ? Qt::ShiftModifier : Qt::NoModifier);
        EXPECT_EQ(QApplication::focusWidget(), Control(row.nAfter));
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

TEST_F(ZendrelDlgTest, MinimisedItPaintsItsIconCentred) {
    Window()->showMinimized();
    ASSERT_TRUE(m_pDlg->IsIconic());
    // The dialog's own painting, without its controls (on the desktop a
    // minimised window shows no controls at all).
    QImage image(Window()->size(), QImage::Format_ARGB32);
    Window()->render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    const QColor background = Window()->palette().window().color();
    const int x = (image.width() - GetSystemMetrics(SM_CXICON) + 1) / 2;
    const int y = (image.height() - GetSystemMetrics(SM_CYICON) + 1) / 2;
    int nIconPixels = 0;
    for (int dy = 0; dy < GetSystemMetrics(SM_CYICON); ++dy) {
        for (int dx = 0; dx < GetSystemMetrics(SM_CXICON); ++dx) {
            nIconPixels += image.pixelColor(x + dx, y + dy) != background;
        }
    }
    EXPECT_GT(nIconPixels, 100) << "the icon is drawn in the middle";
    EXPECT_EQ(image.pixelColor(x - 2, y - 2), background);
    EXPECT_EQ(image.pixelColor(2, 2), background);
    EXPECT_EQ(image.pixelColor(x, y), background) << "the icon's corner is transparent";
}

TEST_F(ZendrelDlgTest, TheIconIsTransparentAroundItsBlocksAtEverySize) {
    for (const int nSize : {16, 32, 48}) {
        SCOPED_TRACE(nSize);
        const QImage image = Window()->windowIcon().pixmap(nSize).toImage();
        ASSERT_EQ(image.width(), nSize);
        EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
        EXPECT_EQ(image.pixelColor(nSize / 2, nSize / 2).alpha(), 255);
    }
}

// The error box is captioned with the program's name as users know it, not
// with the executable's file name.
TEST(ZendrelDlgModalTest, EnterEndsThroughOkAndEscapeThroughCancel) {
    for (const bool bEnter : {true, false}) {
        SCOPED_TRACE(bEnter ? "Enter" : "Escape");
        CZendrelDlg dlg;
        QTimer::singleShot(0, [&] {
            QWidget* pEdit = WidgetFromHwnd(dlg.GetDlgItem(IDC_EXCLUDE_FILES)->GetSafeHwnd());
            QTest::keyClicks(pEdit, "*.obj");
            QTest::keyClick(pEdit, bEnter ? Qt::Key_Return : Qt::Key_Escape);
        });
        EXPECT_EQ(dlg.DoModal(), bEnter ? IDOK : IDCANCEL);
        EXPECT_EQ(dlg.m_strExclFiles, CString(bEnter ? u"*.obj" : u""));
        EXPECT_FALSE(dlg.m_strDirectory.IsEmpty()) << "set by the start-up";
    }
}

} // namespace

namespace {

// A tree for the Enumerate cases: sorted ordinally, B.TXT comes first.
class EnumerateTest : public ZendrelDlgTest {
protected:
    void SetUp() override {
        ZendrelDlgTest::SetUp();
        m_tree.Make({"a.txt", "b.cpp", "B.TXT", "skip/f.txt", "sub/c.txt", "sub/d.cpp",
                     "sub/deeper/e.txt", "empty/"});
    }
    std::string Root() const { return m_tree.Path().string(); }

    ScratchDir m_tree;
};

TEST_F(EnumerateTest, EachSwitchAndPatternShapesTheList) {
    struct Row {
        const char* name;
        const char* exclDirs;
        const char* exclFiles;
        const char* inclDirs;
        const char* inclFiles;
        std::vector<int> checks;
        std::vector<std::u16string> rows;
    };
    const std::vector<Row> rows = {
        {"defaults", "", "", "", "", {}, {u"B.TXT", u"a.txt", u"b.cpp"}},
        {"recursive, in pre-order",
         "",
         "",
         "",
         "",
         {IDC_RECURSIVE},
         {u"B.TXT", u"a.txt", u"b.cpp", u"f.txt", u"c.txt", u"d.cpp", u"e.txt"}},
        {"exclude directories",
         "skip;deeper",
         "",
         "",
         "",
         {IDC_RECURSIVE},
         {u"B.TXT", u"a.txt", u"b.cpp", u"c.txt", u"d.cpp"}},
        {"exclude files",
         "",
         "*.cpp",
         "",
         "",
         {IDC_RECURSIVE},
         {u"B.TXT", u"a.txt", u"f.txt", u"c.txt", u"e.txt"}},
        {"include directories",
         "",
         "",
         "sub",
         "",
         {IDC_RECURSIVE},
         {u"B.TXT", u"a.txt", u"b.cpp", u"c.txt", u"d.cpp"}},
        {"include files, case-sensitive", "", "", "", "*.txt", {}, {u"a.txt"}},
        {"include files, ignoring case",
         "",
         "",
         "",
         "*.txt",
         {IDC_NOCASE_FILES},
         {u"B.TXT", u"a.txt"}},
        {"include directories, ignoring case",
         "",
         "",
         "SUB",
         "",
         {IDC_RECURSIVE, IDC_NOCASE_DIRS},
         {u"B.TXT", u"a.txt", u"b.cpp", u"c.txt", u"d.cpp"}},
        {"exclusion wins", "", "a*", "", "*.txt", {}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Type(IDC_DIRECTORY, Root());
        Type(IDC_EXCLUDE_DIRS, row.exclDirs);
        Type(IDC_EXCLUDE_FILES, row.exclFiles);
        Type(IDC_INCLUDE_DIRS, row.inclDirs);
        Type(IDC_INCLUDE_FILES, row.inclFiles);
        for (const int nId : kCheckIds) {
            const bool bWanted =
                std::find(row.checks.begin(), row.checks.end(), nId) != row.checks.end();
            if (Button(nId)->isChecked() != bWanted) {
                Click(nId);
            }
        }
        Click(IDC_ENUMERATE);

        EXPECT_EQ(Rows(), row.rows);
        EXPECT_EQ(Status(),
                  u"Found " + Utf16FromFsBytes(std::to_string(row.rows.size())) + u" files.");
        // The form shows what was typed, and the fields hold it.
        EXPECT_EQ(Edit(IDC_DIRECTORY)->text().toStdString(), Root());
        EXPECT_EQ(Edit(IDC_EXCLUDE_FILES)->text().toStdString(), row.exclFiles);
        EXPECT_EQ(Edit(IDC_INCLUDE_FILES)->text().toStdString(), row.inclFiles);
        EXPECT_EQ(m_pDlg->m_strInclDirs, CStringFromQString(QString::fromUtf8(row.inclDirs)));
        EXPECT_EQ(List().GetColumnCount(), 1);
        EXPECT_EQ(List().GetColumnWidth(0), ClientWidth());
        EXPECT_EQ(View()->model()->rowCount(), static_cast<int>(row.rows.size()));
    }
}

TEST_F(EnumerateTest, FullPathsJoinTheDirectoryAndTheName) {
    Type(IDC_DIRECTORY, Root() + "/");
    Click(IDC_FULL_PATH);
    Click(IDC_RECURSIVE);
    Type(IDC_INCLUDE_FILES, "e.txt;f.txt");
    Click(IDC_ENUMERATE);
    const std::u16string root = Utf16FromFsBytes(Root());
    EXPECT_EQ(Rows(),
              (std::vector<std::u16string>{root + u"/skip/f.txt", root + u"/sub/deeper/e.txt"}));
    EXPECT_EQ(Status(), u"Found 2 files.");
    EXPECT_EQ(Edit(IDC_DIRECTORY)->text().toStdString(), Root() + "/");
}

// What the status line says at a walk's end, unreadable directories made by
// the listing's fault hook (root reads every directory).
TEST_F(EnumerateTest, TheEndSaysWhatCouldNotBeRead) {
    struct Row {
        const char* name;
        const char* dir;
        std::vector<std::u16string> failing;
        std::u16string status;
        int nRows;
    };
    const std::u16string missing = Utf16FromFsBytes(std::strerror(ENOENT));
    const Row rows[] = {
        {"every directory read", "", {}, u"Found 7 files.", 7},
        {"one unreadable", "", {u"/sub/deeper/"}, u"Found 6 files. Could not read 1 directory.", 6},
        {"two unreadable",
         "",
         {u"/sub/", u"/skip/"},
         u"Found 3 files. Could not read 2 directories.",
         3},
        {"a missing working directory",
         "/none",
         {},
         Joined({u"Found 0 files. Could not read the working directory: ", missing, u"."}),
         0},
    };
    Click(IDC_RECURSIVE);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CDirSearch::SetFaultHookForTesting([&row](const std::u16string& path, long entry) {
            return entry == -1 &&
                   std::any_of(row.failing.begin(), row.failing.end(),
                               [&](const std::u16string& tail) { return path.ends_with(tail); });
        });
        Type(IDC_DIRECTORY, Root() + row.dir);
        Click(IDC_ENUMERATE);
        CDirSearch::SetFaultHookForTesting(nullptr);
        EXPECT_EQ(Status(), row.status);
        EXPECT_EQ(List().GetItemCount(), row.nRows);
        EXPECT_TRUE(m_arrBoxes.empty());
    }
}

// The dialog's rows are zendrel-scan's, in its order.
TEST_F(EnumerateTest, TheRowsAreZendrelScansRows) {
    Type(IDC_DIRECTORY, Root());
    Click(IDC_RECURSIVE);
    Click(IDC_FULL_PATH);
    Click(IDC_ENUMERATE);
    std::vector<std::u16string> expected;
    for (const std::string& file : fixture::ListWithScan(Root()).files) {
        expected.push_back(Utf16FromFsBytes(file));
    }
    EXPECT_EQ(Rows(), expected);
    EXPECT_EQ(expected.size(), 7u);
}

TEST_F(EnumerateTest, TheMnemonicRunsTheCommand) {
    Type(IDC_DIRECTORY, Root());
    QTest::keyClick(Window(), Qt::Key_E, Qt::AltModifier);
    // A mnemonic presses its button visibly, so the click lands a moment later.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Status() == u"Found 3 files."; }));
    // The button has the focus now, so Enter presses it again.
    EXPECT_TRUE(Control(IDC_ENUMERATE)->hasFocus());
    static_cast<QLabel*>(Control(IDC_STATUS))->clear();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    WaitForWalk();
    EXPECT_EQ(Status(), u"Found 3 files.");
    EXPECT_TRUE(Window()->isVisible());
}

TEST_F(EnumerateTest, TheKeyboardAloneRunsTheCommandAndReachesTheChoice) {
    Type(IDC_DIRECTORY, Root());
    Control(IDC_ENUMERATE)->setFocus();
    QTest::keyClick(Control(IDC_ENUMERATE), Qt::Key_Return);
    WaitForWalk();
    EXPECT_EQ(Status(), u"Found 3 files.");
    EXPECT_TRUE(Window()->isVisible()) << "Enter on the button keeps the listing";

    // The group begun by "When double-clicked:" holds the radio buttons.
    QTest::keyClick(Control(IDC_ENUMERATE), Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), Control(IDC_OPEN_DIR));
    EXPECT_EQ(m_pDlg->IsDlgButtonChecked(IDC_OPEN_DIR), BST_CHECKED);
    EXPECT_EQ(m_pDlg->IsDlgButtonChecked(IDC_OPEN_FILE), BST_UNCHECKED);
    QTest::keyClick(Control(IDC_OPEN_DIR), Qt::Key_Up);
    EXPECT_EQ(m_pDlg->IsDlgButtonChecked(IDC_OPEN_FILE), BST_CHECKED);
    QTest::keyClick(Control(IDC_OPEN_FILE), Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), Control(IDC_FILE_LIST)) << "round to the group's end";
    QTest::keyClick(Control(IDC_FILE_LIST), Qt::Key_Down);
    EXPECT_EQ(View()->selectionModel()->selectedRows(),
              QModelIndexList{View()->model()->index(0, 0)})
        << "Down in the list just entered selects its first row";
}

TEST_F(EnumerateTest, RunningOutOfMemoryLeavesAnEmptyListAndTheOldStatus) {
    Type(IDC_DIRECTORY, Root());
    Click(IDC_ENUMERATE);
    ASSERT_EQ(Status(), u"Found 3 files.");

    CDirSearch::SetFaultHookForTesting([](const std::u16string& path, long entry) -> bool {
        if (path.find(u"/sub") != std::u16string::npos && entry == 1) {
            throw std::bad_alloc();
        }
        return false;
    });
    Click(IDC_RECURSIVE);
    Click(IDC_ENUMERATE);
    CDirSearch::SetFaultHookForTesting(nullptr);

    ASSERT_EQ(m_arrBoxes.size(), 1u);
    EXPECT_EQ(m_arrBoxes[0], AfxGetAppName().Std() + u"|Out of memory.");
    EXPECT_EQ(List().GetItemCount(), 0);
    EXPECT_EQ(List().GetColumnCount(), 1);
    EXPECT_EQ(Heading(0), u"Files found");
    EXPECT_EQ(Status(), u"Found 3 files.");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(Window()->isVisible());
}

// Qt's thread pool starts threads, each with an event descriptor, and ends
// them on its own time; the rest are ours.
std::size_t ThreadsBesidesQtsPool() {
    std::size_t n = 0;
    for (const auto& entry : fs::directory_iterator("/proc/self/task")) {
        std::string name;
        std::getline(std::ifstream(entry.path() / "comm"), name);
        n += name != "Thread (pooled)";
    }
    return n;
}

std::size_t DescriptorsBesidesEvents() {
    std::size_t n = 0;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        n += fs::read_symlink(entry.path(), error).string() != "anon_inode:[eventfd]";
    }
    return n;
}

// A walk slowed by the listing's fault hook to some seconds: each directory
// takes 100 ms to open, so that the rows come a few at a time.
class SlowWalkTest : public ZendrelDlgTest {
protected:
    void SetUp() override {
        ZendrelDlgTest::SetUp();
        for (int nDir = 0; nDir < 400; ++nDir) {
            const fs::path dir = m_tree.Path() / std::to_string(1000 + nDir);
            fs::create_directory(dir);
            std::ofstream(dir / "a.txt") << "x";
            std::ofstream(dir / "b.txt") << "x";
        }
        Type(IDC_DIRECTORY, m_tree.Path().string());
        Click(IDC_RECURSIVE);
        // Qt starts threads of its own on first use (the accessibility
        // bridge's among them): one walk first, and those count before.
        Click(IDC_ENUMERATE);
        QTest::qWait(200);
        m_nThreads = ThreadsBesidesQtsPool();
        m_nDescriptors = DescriptorsBesidesEvents();
        CDirSearch::SetFaultHookForTesting([](const std::u16string&, long entry) {
            if (entry == -1) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            return false;
        });
    }
    void TearDown() override {
        m_gate.Open();
        CDirSearch::SetFaultHookForTesting(nullptr);
        ZendrelDlgTest::TearDown();
    }
    // The walk runs: the form is closed to input.
    bool Walking() const { return !Control(IDC_ENUMERATE)->isEnabled(); }
    void KeyOnList(Qt::Key key) const { QTest::keyClick(View(), key); }
    // What a stopped or closed walk leaves: its threads and descriptors gone.
    void ExpectNothingLeft() const {
        // A thread joined a moment ago may still be listed while the system
        // takes it down.
        for (int i = 0; i < 1000 && ThreadsBesidesQtsPool() > m_nThreads; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_EQ(ThreadsBesidesQtsPool(), m_nThreads);
        EXPECT_EQ(DescriptorsBesidesEvents(), m_nDescriptors);
    }
    // In a dialog run modally: Enumerate on the tree, recursively, until a
    // read is held at the gate. Otherwise the gate opens and the dialog ends.
    bool WalkUntilHeld(CZendrelDlg& dlg) {
        const auto widget = [&dlg](int nId) {
            return WidgetFromHwnd(dlg.GetDlgItem(nId)->GetSafeHwnd());
        };
        static_cast<QLineEdit*>(widget(IDC_DIRECTORY))
            ->setText(QString::fromStdString(m_tree.Path().string()));
        QTest::mouseClick(widget(IDC_RECURSIVE), Qt::LeftButton);
        QTest::mouseClick(widget(IDC_ENUMERATE), Qt::LeftButton);
        // No row need be shown yet: the walk's own thread, rather than wait
        // for a worker, may have taken the held read itself.
        if (!QTest::qWaitFor([&] { return m_gate.Held() > 0; }, 5000)) {
            ADD_FAILURE() << "no read was held";
            m_gate.Open();
            dlg.EndDialog(IDCANCEL);
            return false;
        }
        return true;
    }
    // Runs a dialog modally on the tree, holds its walk in the middle of a
    // read and ends it by end: the window goes at once and answers, and the
    // dialog (DoModal) ends once the walk's thread has, after the read.
    void ExpectTheEndWaitsForNoRead(const std::function<void(CZendrelDlg&)>& end) {
        // Held at a directory halfway through the walk.
        CDirSearch::SetFaultHookForTesting(m_gate.HoldingOpensOf(u"1200"));
        m_gate.Close();
        CZendrelDlg dlg;
        const auto widget = [&dlg](int nId) {
            return WidgetFromHwnd(dlg.GetDlgItem(nId)->GetSafeHwnd());
        };
        bool bOpened = false;
        QTimer::singleShot(0, [&] {
            if (!WalkUntilHeld(dlg)) {
                return;
            }
            end(dlg);
            EXPECT_FALSE(WidgetFromHwnd(dlg.GetSafeHwnd())->isVisible()) << "gone at once";
            bool bAnswered = false;
            QTimer::singleShot(0, [&] { bAnswered = true; });
            EXPECT_TRUE(QTest::qWaitFor([&] { return bAnswered; }));
            EXPECT_TRUE(U16(static_cast<QLabel*>(widget(IDC_STATUS))->text())
                            .starts_with(u"Stopped: found "));
            // A while later, in the same loop: had the dialog ended before
            // the read, it would be gone by then.
            QTimer::singleShot(300, [&] {
                bOpened = true;
                m_gate.Open();
                // A window that did not go has failed already; it must not
                // hang the test.
                WidgetFromHwnd(dlg.GetSafeHwnd())->close();
            });
        });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_TRUE(bOpened) << "the dialog ended before the read it waits for";
        m_gate.Open();
        ExpectNothingLeft();
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }

    ScratchDir m_tree;
    fixture::CReadGate m_gate;
    std::size_t m_nThreads = 0;
    std::size_t m_nDescriptors = 0;
};

TEST_F(SlowWalkTest, TheDialogAnswersAndTheRowsGrowThenEscapeStopsAndEnds) {
    Press(IDC_ENUMERATE);
    ASSERT_TRUE(Walking());

    // The event loop runs: a posted call comes while the walk goes on.
    bool bAnswered = false;
    QTimer::singleShot(0, [&] { bAnswered = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return bAnswered; }));
    EXPECT_TRUE(Walking());

    // Closed to input but for the list; the busy cursor over it all.
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
    for (const int nId : kEditIds) {
        EXPECT_FALSE(Control(nId)->isEnabled()) << nId;
    }
    for (const int nId : {IDC_RECURSIVE, IDC_OPEN_FILE, IDC_ENUMERATE, IDC_TEST_COMPARE}) {
        EXPECT_FALSE(Control(nId)->isEnabled()) << nId;
    }
    EXPECT_TRUE(View()->isEnabled());
    EXPECT_TRUE(View()->hasFocus());

    // Rows come in batches while it runs, the count beside them, and the
    // list stays at its top.
    ASSERT_TRUE(QTest::qWaitFor([&] { return List().GetItemCount() > 0; }, 5000));
    const int nFirst = List().GetItemCount();
    ASSERT_TRUE(QTest::qWaitFor([&] { return List().GetItemCount() > nFirst; }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return Status() == u"Listing... " +
                               Utf16FromFsBytes(std::to_string(List().GetItemCount())) +
                               u" files so far.";
    }));
    EXPECT_EQ(View()->verticalScrollBar()->value(), 0);

    // Enter neither stops the walk nor ends the dialog.
    KeyOnList(Qt::Key_Return);
    EXPECT_TRUE(Walking());
    EXPECT_TRUE(Status().starts_with(u"Listing... "));
    EXPECT_TRUE(Window()->isVisible());

    KeyOnList(Qt::Key_Escape);
    const int nStopped = List().GetItemCount();
    const std::u16string stopped = Joined({u"Stopped: found ", Count(nStopped), u" files."});
    EXPECT_EQ(Status(), stopped);
    EXPECT_LT(nStopped, 800) << "the walk was stopped before its end";
    EXPECT_TRUE(Window()->isVisible());
    WaitForWalk();
    ExpectNothingLeft();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    QTest::qWait(3 * static_cast<int>(CListingWalk::kBatchMs));
    EXPECT_EQ(List().GetItemCount(), nStopped) << "nothing is added after the stop";
    EXPECT_EQ(Status(), stopped);

    // Escape once more ends the dialog.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(Window()->isVisible());
}

TEST_F(SlowWalkTest, TheCloseBoxStopsTheWalkAndEndsTheDialog) {
    Press(IDC_ENUMERATE);
    ASSERT_TRUE(QTest::qWaitFor([&] { return List().GetItemCount() > 0; }, 5000));
    ASSERT_TRUE(Walking());
    Window()->close();
    EXPECT_FALSE(Window()->isVisible());
    WaitForWalk();
    ExpectNothingLeft();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(SlowWalkTest, EscapeAgainDuringAStopGoesAtOnceAndEndsOnceTheReadInProgressHas) {
    ExpectTheEndWaitsForNoRead([](CZendrelDlg& dlg) {
        QWidget* pList = WidgetFromHwnd(dlg.GetDlgItem(IDC_FILE_LIST)->GetSafeHwnd());
        QTest::keyClick(pList, Qt::Key_Escape);
        QTest::keyClick(pList, Qt::Key_Escape);
    });
}

TEST_F(SlowWalkTest, TheCloseBoxDuringAReadGoesAtOnceAndEndsOnceTheReadHas) {
    ExpectTheEndWaitsForNoRead(
        [](CZendrelDlg& dlg) { WidgetFromHwnd(dlg.GetSafeHwnd())->close(); });
}

// The window gone, a walk that ends by running out of memory still ends the
// dialog, after the error box.
TEST_F(SlowWalkTest, RunningOutOfMemoryAfterTheCloseBoxStillEndsTheDialog) {
    CDirSearch::SetFaultHookForTesting([this](const std::u16string& path, long entry) -> bool {
        if (entry == -1 && path.find(u"1200") != std::u16string::npos) {
            m_gate.Hold();
            throw std::bad_alloc();
        }
        return false;
    });
    m_gate.Close();
    CZendrelDlg dlg;
    bool bClosedAgain = false;
    // Had it stayed hidden, this would end it; it goes with the test.
    QTimer safety;
    safety.setSingleShot(true);
    QObject::connect(&safety, &QTimer::timeout, [&] {
        bClosedAgain = true;
        dlg.EndDialog(IDCANCEL);
    });
    QTimer::singleShot(0, [&] {
        if (!WalkUntilHeld(dlg)) {
            return;
        }
        WidgetFromHwnd(dlg.GetSafeHwnd())->close();
        m_gate.Open();
        safety.start(5000);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_FALSE(bClosedAgain) << "the dialog stayed hidden after the walk's end";
    // The stop may drop a worker's failed read that the walk never took up:
    // then there is nothing to report.
    if (!m_arrBoxes.empty()) {
        EXPECT_EQ(m_arrBoxes,
                  std::vector<std::u16string>{AfxGetAppName().Std() + u"|Out of memory."});
    }
    ExpectNothingLeft();
}

// A new Enumerate after a stop starts afresh.
TEST_F(SlowWalkTest, AStopThenANewWalkListsItAllAfresh) {
    Press(IDC_ENUMERATE);
    ASSERT_TRUE(QTest::qWaitFor([&] { return List().GetItemCount() > 0; }, 5000));
    KeyOnList(Qt::Key_Escape);
    WaitForWalk();
    CDirSearch::SetFaultHookForTesting(nullptr);
    Click(IDC_ENUMERATE);
    EXPECT_EQ(Status(), u"Found 800 files.");
    EXPECT_EQ(List().GetItemCount(), 800);
    EXPECT_EQ(List().GetItemText(0, 0), CString(u"a.txt"));
    ExpectNothingLeft();
}

// The self-test reads ../Zendrel/test.txt, so each test runs in <scratch>/bin.
class SelfTestTest : public EnumerateTest {
protected:
    void SetUp() override {
        EnumerateTest::SetUp();
        fs::create_directories(m_tree.Path() / "bin");
        fs::current_path(m_tree.Path() / "bin");
    }
    void WriteCases(const std::string& content) const { m_tree.Write("Zendrel/test.txt", content); }
    std::vector<std::u16string> Results() const { return Rows(1); }
};

TEST_F(SelfTestTest, MarksEachCaseAndCountsThem) {
    WriteCases("# a comment\n"
               "\n"
               "\"a?c\" \"abc\" true\r\n"
               "\"a?c\" \"abc\" false\n"
               "\"*.TXT\" \"a.txt\" true\n"
               "   \n"
               "true\n"
               "x \"abc\" true\n"
               "\"*\" \"\" TRUE\n"
               "\"*.txt\"\t\"readme.txt\"\t true \t");
    Click(IDC_TEST_COMPARE);

    EXPECT_EQ(Rows(), (std::vector<std::u16string>{
                          u"# a comment", u"", u"\"a?c\" \"abc\" true", u"\"a?c\" \"abc\" false",
                          u"\"*.TXT\" \"a.txt\" true", u"   ", u"true", u"x \"abc\" true",
                          u"\"*\" \"\" TRUE", u"\"*.txt\"\t\"readme.txt\"\t true \t"}));
    EXPECT_EQ(Results(),
              (std::vector<std::u16string>{u"", u"", u"passed", u"failed", u"failed", u"failed",
                                           u"passed", u"passed", u"failed", u"passed"}));
    EXPECT_EQ(Status(), u"Passed: 4 tests. Failed: 4 tests.");
    EXPECT_EQ(Heading(0), u"Test Case");
    EXPECT_EQ(Heading(1), u"Result");
    EXPECT_EQ(List().GetColumnWidth(1), 55);
    EXPECT_EQ(List().GetColumnWidth(0) + 55, ClientWidth()) << "no strip right of the columns";
    EXPECT_TRUE(m_arrBoxes.empty());
}

// A new list starts at its first row, wherever the last one was scrolled to.
TEST_F(SelfTestTest, ANewEnumerateOrSelfTestShowsTheTopRow) {
    std::string cases;
    for (int n = 0; n < 300; ++n) {
        m_tree.Write(("many/f" + std::to_string(1000 + n)).c_str(), "x");
        cases += "\"a\" \"a\" true\n";
    }
    WriteCases(cases);
    Type(IDC_DIRECTORY, Root() + "/many");
    QScrollBar* pBar = View()->verticalScrollBar();
    for (const int nId : {IDC_ENUMERATE, IDC_ENUMERATE, IDC_TEST_COMPARE}) {
        SCOPED_TRACE(nId);
        View()->scrollToBottom();
        QApplication::processEvents();
        Click(nId);
        QApplication::processEvents();
        ASSERT_EQ(List().GetItemCount(), 300);
        EXPECT_GT(pBar->maximum(), 0) << "the rows fill more than the view";
        EXPECT_EQ(pBar->value(), 0);
        EXPECT_EQ(View()->rowAt(0), 0);
        View()->scrollToBottom();
        QApplication::processEvents();
        EXPECT_GT(pBar->value(), 0);
        int nWidths = 0;
        for (int nCol = 0; nCol < List().GetColumnCount(); ++nCol) {
            nWidths += List().GetColumnWidth(nCol);
        }
        EXPECT_EQ(nWidths, ClientWidth()) << "the columns fill the list beside its scroll bar";
    }
}

// The rows of a self-test are cases read from a file, not files: a
// double-click on one hands nothing to the desktop, under either choice,
// until an Enumerate lists files again.
TEST_F(SelfTestTest, ADoubleClickOnACaseHandsNothingToTheShell) {
    WriteCases("\"*.*\" \"readme\" false\n/usr/bin/xterm\n" + Root() + "/a.txt\n");
    Click(IDC_TEST_COMPARE);
    ASSERT_EQ(List().GetItemCount(), 3);
    for (const int nChoice : {IDC_OPEN_FILE, IDC_OPEN_DIR}) {
        m_pDlg->CheckRadioButton(IDC_OPEN_FILE, IDC_OPEN_DIR, nChoice);
        for (int nRow = 0; nRow < 3; ++nRow) {
            DoubleClickRow(nRow);
        }
    }
    EXPECT_TRUE(m_arrShell.empty());
    EXPECT_TRUE(m_arrBoxes.empty());

    m_pDlg->CheckRadioButton(IDC_OPEN_FILE, IDC_OPEN_DIR, IDC_OPEN_FILE);
    Type(IDC_DIRECTORY, Root());
    Click(IDC_ENUMERATE);
    DoubleClickRow(0);
    ASSERT_EQ(m_arrShell.size(), 1u);
    EXPECT_EQ(m_arrShell[0].strFile, CString(u"B.TXT"));
}

TEST_F(SelfTestTest, ASecondRunRebuildsTheViewWithItsOwnTotals) {
    WriteCases("\"a\" \"a\" true\n\"a\" \"b\" true\n");
    Click(IDC_TEST_COMPARE);
    EXPECT_EQ(Status(), u"Passed: 1 tests. Failed: 1 tests.");
    WriteCases("\"a\" \"a\" true\n\"b\" \"b\" true\n\"c\" \"c\" true\n");
    Click(IDC_TEST_COMPARE);
    EXPECT_EQ(Status(), u"Passed: 3 tests. Failed: 0 tests.");
    EXPECT_EQ(List().GetColumnCount(), 2) << "one Result column";
    EXPECT_EQ(Results(), (std::vector<std::u16string>{u"passed", u"passed", u"passed"}));

    // An Enumerate afterwards brings back the single "Files found" column.
    Type(IDC_DIRECTORY, Root());
    Click(IDC_ENUMERATE);
    EXPECT_EQ(List().GetColumnCount(), 1);
    EXPECT_EQ(Heading(0), u"Files found");
    EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"B.TXT", u"a.txt", u"b.cpp"}));
}

TEST_F(SelfTestTest, AnEmptyFileGivesNoRowsAndZeroTotals) {
    WriteCases("");
    Click(IDC_TEST_COMPARE);
    EXPECT_EQ(List().GetItemCount(), 0);
    EXPECT_EQ(Status(), u"Passed: 0 tests. Failed: 0 tests.");
}

TEST_F(SelfTestTest, NonAsciiBytesDecodeAsUtf8OrAsTheirOwnValue) {
    WriteCases("\"caf\xC3\xA9\" \"caf\xC3\xA9\" true\n\"\xE9\" \"\xE9\" true\n");
    Click(IDC_TEST_COMPARE);
    EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"\"caf\u00E9\" \"caf\u00E9\" true",
                                                   u"\"\u00E9\" \"\u00E9\" true"}));
    EXPECT_EQ(Status(), u"Passed: 2 tests. Failed: 0 tests.");
}

// A NUL in a case line is kept in the row and shown by its name, as every
// other control character is; the rest of the line stays.
TEST_F(SelfTestTest, ANulInACaseLineShowsByName) {
    WriteCases(std::string("\"a\0*\" \"a\0b\" true\n", 17));
    Click(IDC_TEST_COMPARE);
    ASSERT_EQ(List().GetItemCount(), 1);
    EXPECT_EQ(List().GetItemText(0, 0).Std(), std::u16string(u"\"a\0*\" \"a\0b\" true", 16));
    QApplication::processEvents(); // the view learns of the rows
    EXPECT_EQ(U16(View()->model()->index(0, 0).data().toString()), u"\"a<NUL>*\" \"a<NUL>b\" true");
    EXPECT_EQ(Results(), std::vector<std::u16string>{u"passed"});
}

// A case file saved with a byte-order mark reads as the same file without one.
TEST_F(SelfTestTest, AByteOrderMarkIsHonoured) {
    for (const std::string& content :
         {std::string("\xEF\xBB\xBF# c\n\"a\" \"a\" true\n"),
          std::string("\xFF\xFE#\0 \0c\0\n\0\"\0a\0\"\0 \0\"\0a\0\"\0 \0t\0r\0u\0e\0", 34)}) {
        WriteCases(content);
        Click(IDC_TEST_COMPARE);
        EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"# c", u"\"a\" \"a\" true"}));
        EXPECT_EQ(Status(), u"Passed: 1 tests. Failed: 0 tests.");
    }
}

TEST_F(SelfTestTest, AMissingFileIsReportedAndTheListStaysAsItWas) {
    Type(IDC_DIRECTORY, Root());
    Click(IDC_ENUMERATE);
    const std::vector<std::u16string> before = Rows();
    Click(IDC_TEST_COMPARE);

    ASSERT_EQ(m_arrBoxes.size(), 1u);
    EXPECT_EQ(m_arrBoxes[0].substr(0, m_arrBoxes[0].find(u'|')), AfxGetAppName().Std());
    // The name as given, and where that is.
    const std::u16string absolute = Utf16FromFsBytes((m_tree.Path() / "Zendrel/test.txt").string());
    EXPECT_EQ(m_arrBoxes[0].substr(m_arrBoxes[0].find(u'|') + 1),
              u"Cannot open the file \"../Zendrel/test.txt\" (" + absolute +
                  u"): No such file or directory.");
    EXPECT_EQ(Rows(), before);
    EXPECT_EQ(List().GetColumnCount(), 1);
    EXPECT_EQ(Heading(0), u"Files found");
    EXPECT_EQ(Status(), u"Found 3 files.");
    EXPECT_TRUE(Window()->isVisible());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // The dialog goes on: the next command works.
    WriteCases("true\n");
    QTest::keyClick(Window(), Qt::Key_T, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Status() == u"Passed: 1 tests. Failed: 0 tests."; }));
}

// A case file that is a link to /dev/zero is one line without end. Under an
// address-space limit its reading runs out of memory at once and cleanly;
// that must reach the error box, and the dialog must go on. The limit is set
// for a child that runs this test alone, and that child does the checks.
TEST_F(SelfTestTest, ALineWithoutEndRunsOutOfMemoryIntoTheErrorBox) {
    constexpr const char* kChildVariable = "ZENDREL_TEST_UNDER_MEMORY_LIMIT";
    if (std::getenv(kChildVariable) == nullptr) {
        if (fixture::IsSanitizerBuild()) {
            GTEST_SKIP() << "AddressSanitizer reserves more address space than any limit allows";
        }
        const ::testing::TestInfo& test = *::testing::UnitTest::GetInstance()->current_test_info();
        const fixture::RunResult child =
            fixture::RunProgram({"/proc/self/exe", std::string("--gtest_filter=") +
                                                       test.test_suite_name() + "." + test.name()},
                                {.addressSpaceBytes = 512ul << 20,
                                 .environment = {std::string(kChildVariable) + "=1"}});
        EXPECT_EQ(child.exitCode, 0) << child.out << child.err;
        EXPECT_NE(child.out.find("[  PASSED  ] 1 test"), std::string::npos) << child.out;
        return;
    }
    fs::create_directories(m_tree.Path() / "Zendrel");
    fs::create_symlink("/dev/zero", m_tree.Path() / "Zendrel" / "test.txt");
    Click(IDC_TEST_COMPARE);
    ASSERT_EQ(m_arrBoxes.size(), 1u);
    EXPECT_EQ(m_arrBoxes[0], AfxGetAppName().Std() + u"|Out of memory.");
    EXPECT_TRUE(Window()->isVisible());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    fs::remove(m_tree.Path() / "Zendrel" / "test.txt");
    WriteCases("true\n");
    Click(IDC_TEST_COMPARE);
    EXPECT_EQ(Status(), u"Passed: 1 tests. Failed: 0 tests.");
    EXPECT_EQ(m_arrBoxes.size(), 1u);
}

// The double-click hands the row at the selection mark to the shell.
class DoubleClickTest : public EnumerateTest {
protected:
    void Enumerate(bool bFullPath) {
        Type(IDC_DIRECTORY, Root());
        if (bFullPath) {
            Click(IDC_FULL_PATH);
        }
        Click(IDC_ENUMERATE);
    }
    void ChooseOpenDirectory() { QTest::mouseClick(Button(IDC_OPEN_DIR), Qt::LeftButton); }
    ShellRequest Only() const {
        EXPECT_EQ(m_arrShell.size(), 1u);
        return m_arrShell.empty() ? ShellRequest{} : m_arrShell.back();
    }
};

TEST_F(DoubleClickTest, OpensTheRowOrItsFolderUnderEitherChoice) {
    struct Row {
        const char* name;
        bool bFullPath;
        bool bOpenDir;
        const char16_t* verb;
        std::u16string target; // relative to the tree's root when it starts with '@'
    };
    const Row rows[] = {
        {"bare name, open file", false, false, u"open", u"a.txt"},
        {"bare name, open directory", false, true, u"explore", u""},
        {"full path, open file", true, false, u"open", u"@/a.txt"},
        {"full path, open directory", true, true, u"explore", u"@"},
    };
    const std::u16string root = Utf16FromFsBytes(Root());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_arrShell.clear();
        if (m_pDlg->IsDlgButtonChecked(IDC_FULL_PATH) == BST_CHECKED) {
            Click(IDC_FULL_PATH);
        }
        m_pDlg->CheckRadioButton(IDC_OPEN_FILE, IDC_OPEN_DIR, IDC_OPEN_FILE);
        Enumerate(row.bFullPath);
        if (row.bOpenDir) {
            ChooseOpenDirectory();
        }
        DoubleClickRow(1);
        const ShellRequest request = Only();
        EXPECT_EQ(request.strVerb, CString(row.verb));
        const std::u16string target =
            row.target.starts_with(u'@') ? root + row.target.substr(1) : row.target;
        EXPECT_EQ(request.strFile.Std(), target);
        if (row.target.empty()) {
            EXPECT_EQ(request.sUrl, "") << "an empty target asks the desktop for nothing";
        } else if (!row.bFullPath) {
            // A bare name resolves against the current directory, not the form's.
            EXPECT_EQ(QUrl::fromEncoded(QByteArray::fromStdString(request.sUrl)).toLocalFile(),
                      QDir::currentPath() + QStringLiteral("/a.txt"));
        }
    }
}

// The desktop's refusal, which it reports nowhere a user looks, ends in the
// error box with the file and the reason.
TEST_F(DoubleClickTest, ARefusalNamesTheFileAndTheReason) {
    SetShellHookForTesting([this](const ShellRequest& request) { m_arrShell.push_back(request); },
                           false);
    struct Row {
        const char* name;
        bool bOpenDir;
        const char* remove; // made to vanish after the listing, when set
        std::u16string box; // '@' stands for the tree's root
    };
    const Row rows[] = {
        {"a file nothing opens", false, nullptr,
         u"Cannot open the file \"@/a.txt\": No application is set to open it."},
        {"a folder nothing shows", true, nullptr,
         u"Cannot show the folder \"@\": No file manager could show it."},
        {"a file gone since the listing", false, "a.txt",
         u"Cannot open the file \"@/a.txt\": No such file or directory."},
    };
    Enumerate(true);
    const std::u16string root = Utf16FromFsBytes(Root());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_arrBoxes.clear();
        m_pDlg->CheckRadioButton(IDC_OPEN_FILE, IDC_OPEN_DIR,
                                 row.bOpenDir ? IDC_OPEN_DIR : IDC_OPEN_FILE);
        if (row.remove != nullptr) {
            fs::remove(m_tree.Path() / row.remove);
        }
        DoubleClickRow(1);
        std::u16string box = row.box;
        box.replace(box.find(u'@'), 1, root);
        ASSERT_EQ(m_arrBoxes.size(), 1u);
        EXPECT_EQ(m_arrBoxes[0], AfxGetAppName().Std() + u"|" + box);
    }
}

TEST_F(DoubleClickTest, ActsOnTheSelectionMarkNotTheClickedRow) {
    Enumerate(false);
    DoubleClickRow(0);
    EXPECT_EQ(m_arrShell.back().strFile, CString(u"B.TXT"));

    // Shift+double-click on another row acts on the anchor.
    DoubleClickRow(2, Qt::ShiftModifier);
    EXPECT_EQ(m_arrShell.back().strFile, CString(u"B.TXT"));

    // The empty area below the rows acts on the mark too.
    QTest::mouseClick(View()->viewport(), Qt::LeftButton, Qt::NoModifier, RowCenter(1));
    QTest::mouseDClick(View()->viewport(), Qt::LeftButton, Qt::NoModifier,
                       QPoint(5, View()->viewport()->height() - 3));
    EXPECT_EQ(m_arrShell.back().strFile, CString(u"a.txt"));
    EXPECT_EQ(m_arrShell.size(), 3u);
}

TEST_F(DoubleClickTest, WithNoMarkTheTargetIsEmpty) {
    QTest::mouseDClick(View()->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    const ShellRequest request = Only();
    EXPECT_EQ(request.strVerb, CString(u"open"));
    EXPECT_EQ(request.strFile, CString(u""));
    EXPECT_EQ(request.sUrl, "");
}

TEST_F(DoubleClickTest, HostileNamesShowSafelyAndStayExact) {
    struct Row {
        const char* name;
        std::string bytes;        // the name on the disk
        std::u16string shownName; // how the row shows it
    };
    const Row rows[] = {
        {"newline", "a\nb", u"a<LF>b"},
        {"invalid UTF-8", "caf\xE9", u"caf\uFFFD"},
        {"right-to-left override", "evil\xE2\x80\xAEtxt.exe", u"evil<RLO>txt.exe"},
        {"tab", "tab\tx", u"tab<HT>x"},
    };
    fs::remove_all(m_tree.Path());
    fs::create_directories(m_tree.Path());
    for (const Row& row : rows) {
        m_tree.Write(row.bytes.c_str(), "x");
    }
    Enumerate(true);
    ASSERT_EQ(List().GetItemCount(), 4);
    const std::u16string root = Utf16FromFsBytes(Root()) + u"/";
    for (int i = 0; i < 4; ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.name);
        const std::u16string stored = root + Utf16FromFsBytes(row.bytes);
        EXPECT_EQ(List().GetItemText(i, 0).Std(), stored);
        EXPECT_EQ(U16(View()->model()->index(i, 0).data().toString()), root + row.shownName);

        m_arrShell.clear();
        DoubleClickRow(i);
        EXPECT_EQ(Only().strFile.Std(), stored);
        const std::string url = Only().sUrl;
        ASSERT_TRUE(url.starts_with("file://"));
        EXPECT_EQ(
            QByteArray::fromPercentEncoding(QByteArray::fromStdString(url.substr(7))).toStdString(),
            Root() + "/" + row.bytes)
            << "the URL decodes to the name's bytes";

        QTest::keyClick(View(), Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QApplication::clipboard()->mimeData()->data("text/plain").toStdString(),
                  Root() + "/" + row.bytes + "\n");
    }
}

TEST_F(DoubleClickTest, HostileRowTextsReachTheShellUnchanged) {
    struct Row {
        const char* name;
        std::u16string text;
        std::u16string folder;
        const char* url;
    };
    const Row rows[] = {
        {"blanks", u"/t/a b ", u"/t", "file:///t/a%20b%20"},
        {"quotes", u"/t/\"a\"'b'", u"/t", "file:///t/%22a%22%27b%27"},
        {"command substitution", u"/t/$(reboot)", u"/t", "file:///t/%24%28reboot%29"},
        {"backticks", u"/t/`id`", u"/t", "file:///t/%60id%60"},
        {"semicolon and pipe", u"/t/a;b|c", u"/t", "file:///t/a%3Bb%7Cc"},
        {"leading dash", u"/-x", u"/", "file:///-x"},
        {"newline", u"/t/a\nb", u"/t", "file:///t/a%0Ab"},
        {"an undecodable byte", u"/t/\xDCFF", u"/t", "file:///t/%FF"},
        {"a file in the root", u"/name", u"/", "file:///name"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        List().DeleteAllItems();
        List().InsertItem(0, row.text.c_str());
        CRect rect;
        List().GetClientRect(&rect);
        for (const bool bOpenDir : {false, true}) {
            m_pDlg->CheckRadioButton(IDC_OPEN_FILE, IDC_OPEN_DIR,
                                     bOpenDir ? IDC_OPEN_DIR : IDC_OPEN_FILE);
            m_arrShell.clear();
            DoubleClickRow(0);
            const ShellRequest request = Only();
            EXPECT_EQ(request.strFile.Std(), bOpenDir ? row.folder : row.text);
            if (!bOpenDir) {
                EXPECT_EQ(request.sUrl, row.url);
            }
        }
    }
}

} // namespace
