// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// The main dialog as a screen reader meets it: every control's role and
// name, the list named by its heading, the status line's changes announced,
// and the focus shown on entering the list.
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <private/qguiapplication_p.h>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include "app/framework/qt/list_view.h"
#include "app/framework/qt/qt_window.h"
#include "app/zendrel_dlg.h"
#include "tests/support/fixture.h"

namespace fs = std::filesystem;

namespace {

// The name-changed events of one object, with its name when each came.
std::vector<QString>* g_pNameEvents = nullptr;
QObject* g_pWatched = nullptr;

void RecordUpdate(QAccessibleEvent* pEvent) {
    if (g_pNameEvents != nullptr && pEvent->type() == QAccessible::NameChanged &&
        pEvent->object() == g_pWatched) {
        g_pNameEvents->push_back(pEvent->accessibleInterface()->text(QAccessible::Name));
    }
}

class ZendrelDlgAccessTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // As when a screen reader listens: Qt then serves the accessibility
        // tree and sends its events, here to our handler.
        QAccessible::installUpdateHandler(RecordUpdate);
        QPlatformAccessibility* pAccessibility =
            QGuiApplicationPrivate::platformIntegration()->accessibility();
        ASSERT_NE(pAccessibility, nullptr);
        pAccessibility->setActive(true);
    }

    void SetUp() override {
        m_tree.Build({"bin/", "work/a.txt", "work/b.txt"});
        m_tree.WriteFile("Zendrel/test.txt", "\"a*\" \"abc\" true\n");
        m_previous = fs::current_path();
        fs::current_path(m_tree.Path("bin"));
        m_pDlg = std::make_unique<CZendrelDlg>();
        ASSERT_TRUE(m_pDlg->Create());
        QApplication::setActiveWindow(Window());
        ASSERT_TRUE(QTest::qWaitForWindowActive(Window()));
        m_pDlg->SetDlgItemText(IDC_DIRECTORY, CString(u"../work"));
    }
    void TearDown() override {
        g_pNameEvents = nullptr;
        g_pWatched = nullptr;
        m_pDlg.reset();
        fs::current_path(m_previous);
    }

    QWidget* Window() const { return WidgetFromHwnd(m_pDlg->GetSafeHwnd()); }
    QWidget* Control(int nId) const {
        return WidgetFromHwnd(m_pDlg->GetDlgItem(nId)->GetSafeHwnd());
    }
    CListView* View() const { return static_cast<CListView*>(Control(IDC_FILE_LIST)); }
    // A click, and the walk it may start run to its end.
    void Click(int nId) const {
        QTest::mouseClick(static_cast<QAbstractButton*>(Control(nId)), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return Control(IDC_ENUMERATE)->isEnabled(); }));
    }
    static QAccessibleInterface* Accessible(QObject* pObject) {
        return QAccessible::queryAccessibleInterface(pObject);
    }
    static QString Name(QObject* pObject) { return Accessible(pObject)->text(QAccessible::Name); }

    fixture::CTempTree m_tree;
    fs::path m_previous;
    std::unique_ptr<CZendrelDlg> m_pDlg;
};

TEST_F(ZendrelDlgAccessTest, EveryControlHasItsRoleAndName) {
    struct Row {
        int nId;
        QAccessible::Role role;
        const char* pszName;
    };
    const Row rows[] = {
        {IDC_DIRECTORY, QAccessible::EditableText, "Working directory:"},
        {IDC_EXCLUDE_DIRS, QAccessible::EditableText, "Exclude pattern for directories:"},
        {IDC_EXCLUDE_FILES, QAccessible::EditableText, "Exclude pattern for files:"},
        {IDC_INCLUDE_DIRS, QAccessible::EditableText, "Include pattern for directories:"},
        {IDC_INCLUDE_FILES, QAccessible::EditableText, "Include pattern for files:"},
        {IDC_RECURSIVE, QAccessible::CheckBox, "Include subdirectories"},
        {IDC_FULL_PATH, QAccessible::CheckBox, "Enumerate with full path"},
        {IDC_NOCASE_DIRS, QAccessible::CheckBox, "Ignore case for directory names"},
        {IDC_NOCASE_FILES, QAccessible::CheckBox, "Ignore case for file names"},
        {IDC_OPEN_FILE, QAccessible::RadioButton, "open file"},
        {IDC_OPEN_DIR, QAccessible::RadioButton, "open containing directory"},
        {IDC_ENUMERATE, QAccessible::Button, "Enumerate"},
        {IDC_TEST_COMPARE, QAccessible::Button, "Test compare algorithm"},
        {IDC_FILE_LIST, QAccessible::Table, "Files found"},
        {IDC_STATUS, QAccessible::StaticText, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pszName);
        QAccessibleInterface* pAccessible = Accessible(Control(row.nId));
        ASSERT_NE(pAccessible, nullptr);
        EXPECT_EQ(pAccessible->role(), row.role);
        EXPECT_EQ(pAccessible->text(QAccessible::Name), QString::fromUtf8(row.pszName));
        if (row.role == QAccessible::EditableText) {
            // Labelled by the label before it, which shows its text as given,
            // with no access key added.
            const auto labels = pAccessible->relations(QAccessible::Label);
            ASSERT_EQ(labels.size(), 1);
            auto* pLabel = qobject_cast<QLabel*>(labels[0].first->object());
            ASSERT_NE(pLabel, nullptr);
            EXPECT_EQ(pLabel->text(), QString::fromUtf8(row.pszName));
            EXPECT_EQ(pLabel->buddy(), Control(row.nId));
        }
    }
    // Whatever the template gains, a control that takes the focus has a name.
    for (QWidget* pWidget : Window()->findChildren<QWidget*>()) {
        if (pWidget->parentWidget() == Window() && pWidget->focusPolicy() != Qt::NoFocus) {
            EXPECT_FALSE(Name(pWidget).isEmpty()) << pWidget->metaObject()->className();
        }
    }
}

TEST_F(ZendrelDlgAccessTest, TheListIsNamedByItsFirstHeading) {
    Click(IDC_TEST_COMPARE);
    EXPECT_EQ(Name(View()), QStringLiteral("Test Case"));
    Click(IDC_ENUMERATE);
    EXPECT_EQ(Name(View()), QStringLiteral("Files found"));
}

// Each result is heard once, at once; a burst of changes is heard as its
// last text, two seconds after the announcement before it.
TEST_F(ZendrelDlgAccessTest, TheStatusLineIsHeardWhenItChanges) {
    std::vector<QString> events;
    g_pNameEvents = &events;
    g_pWatched = Control(IDC_STATUS);

    Click(IDC_ENUMERATE);
    EXPECT_EQ(events, std::vector<QString>{QStringLiteral("Found 2 files.")});

    QElapsedTimer clock;
    clock.start();
    m_pDlg->SetDlgItemText(IDC_STATUS, CString(u"Searching: 1 file"));
    m_pDlg->SetDlgItemText(IDC_STATUS, CString(u"Searching: 2 files"));
    m_pDlg->SetDlgItemText(IDC_STATUS, CString(u"Found 3 files."));
    EXPECT_EQ(events.size(), 1U);
    EXPECT_EQ(static_cast<QLabel*>(Control(IDC_STATUS))->text(), QStringLiteral("Found 3 files."));
    ASSERT_TRUE(QTest::qWaitFor([&] { return events.size() > 1; }, 5000));
    EXPECT_GE(clock.elapsed(), 1500);
    EXPECT_EQ(events.back(), QStringLiteral("Found 3 files."));
    QTest::qWait(100);
    EXPECT_EQ(events.size(), 2U);
    EXPECT_EQ(Name(Control(IDC_STATUS)), QStringLiteral("Found 3 files."));
}

// Tabbing into a list with rows but no current row makes the first row
// current, unselected, and draws the focus frame round it.
TEST_F(ZendrelDlgAccessTest, TabbingIntoTheListShowsWhereTheFocusIs) {
    for (int nRun = 0; nRun < 2; ++nRun) {
        SCOPED_TRACE(nRun);
        Click(IDC_ENUMERATE);
        ASSERT_EQ(View()->model()->rowCount(), 2);
        Control(IDC_TEST_COMPARE)->setFocus(Qt::TabFocusReason);
        const QImage before = View()->viewport()->grab().toImage();
        QTest::keyClick(Control(IDC_TEST_COMPARE), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), View());
        EXPECT_EQ(View()->currentIndex().row(), 0);
        EXPECT_FALSE(View()->selectionModel()->hasSelection());
        const QImage after = View()->viewport()->grab().toImage();
        const QRect row = View()->visualRect(View()->model()->index(0, 0));
        EXPECT_NE(before.copy(row), after.copy(row));
        // A second Enumerate starts again from no current row.
    }
}

} // namespace
