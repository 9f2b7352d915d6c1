// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// The main dialog on the Win32 framework, driven with messages under the real dialog
// manager: its start state, Enumerate, the self-test, the double-click, and the keys.
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

#include "app/res/resource.h"
#include "app/zendrel_app.h"
#include "app/zendrel_dlg.h"
#include "engine/dir_search.h"
#include "engine/system_error_win32.h"
#include "engine/utf.h"
#include "tests/framework/print_text.h"
#include "tests/framework/win32/win32_test_support.h"
#include "tests/support/fixture.h"

namespace {

using namespace win32test;

// A working directory "run" with a few files, and beside it the self-test's
// ..\Zendrel\test.txt; the test process works in "run" while it lasts.
class ZendrelDlgWin32Test : public ::testing::Test {
protected:
    void SetUp() override {
        m_tree.Build({"run/a.txt", "run/b.cpp", "run/sub/c.txt", "run/sub/d.obj"});
        m_tree.WriteFile("Zendrel/test.txt",
                         "# cases\r\n\"a*\" \"abc\" true\r\n\"a*\" \"xbc\" true\r\n");
        ::GetCurrentDirectoryW(MAX_PATH, m_szPrevious);
        ChangeDirectory("run");
        SetMessageBoxHookForTesting([this](const CString& caption, const CString& text) {
            m_arrBoxes.push_back(caption.Std() + u"|" + text.Std());
        });
        SetShellHookForTesting([this](const ShellRequest& request) {
            m_arrShell.push_back(request.strVerb.Std() + u"|" + request.strFile.Std());
        });
        ASSERT_TRUE(m_dlg.Create());
        Pump(Dlg());
    }
    void TearDown() override {
        SetShellHookForTesting(nullptr);
        SetMessageBoxHookForTesting(nullptr);
        ::SetCurrentDirectoryW(m_szPrevious);
    }

    void ChangeDirectory(const char* pszRelative) const {
        ::SetCurrentDirectoryW(Wide(Utf16FromFsBytes(m_tree.Path(pszRelative)).c_str()));
    }
    HWND Dlg() const { return m_dlg.GetSafeHwnd(); }
    HWND Item(int nId) const { return ::GetDlgItem(Dlg(), nId); }
    HWND List() const { return Item(IDC_FILE_LIST); }
    std::u16string Status() const { return Text(Item(IDC_STATUS)); }
    // A click, and the walk it may start run to its end.
    void Click(int nId) {
        Press(nId);
        WaitForWalk();
    }
    void Press(int nId) {
        ::SendMessageW(Item(nId), BM_CLICK, 0, 0);
        Pump(Dlg());
    }
    int ColumnWidth(int nCol) const {
        return static_cast<int>(::SendMessageW(List(), LVM_GETCOLUMNWIDTH, nCol, 0));
    }
    int ClientWidth() const {
        RECT client{};
        ::GetClientRect(List(), &client);
        return client.right;
    }
    // A walk closes the form to input until it ends.
    void WaitForWalk() {
        ASSERT_TRUE(PumpUntil(Dlg(), [this] { return ::IsWindowEnabled(Item(IDC_ENUMERATE)); }));
    }
    bool Checked(int nId) const {
        return ::SendMessageW(Item(nId), BM_GETCHECK, 0, 0) == BST_CHECKED;
    }

    fixture::CTempTree m_tree;
    wchar_t m_szPrevious[MAX_PATH] = {};
    CZendrelDlg m_dlg;
    std::vector<std::u16string> m_arrBoxes;
    std::vector<std::u16string> m_arrShell;
};

TEST_F(ZendrelDlgWin32Test, StartsWithTheCurrentDirectoryAndAnEmptyForm) {
    wchar_t szDirectory[MAX_PATH] = {};
    ::GetCurrentDirectoryW(MAX_PATH, szDirectory);
    EXPECT_EQ(Text(Item(IDC_DIRECTORY)), Utf16(szDirectory));
    for (int nId : {IDC_EXCLUDE_DIRS, IDC_EXCLUDE_FILES, IDC_INCLUDE_DIRS, IDC_INCLUDE_FILES}) {
        EXPECT_EQ(Text(Item(nId)), u"") << nId;
    }
    for (int nId :
         {IDC_RECURSIVE, IDC_FULL_PATH, IDC_NOCASE_DIRS, IDC_NOCASE_FILES, IDC_OPEN_DIR}) {
        EXPECT_FALSE(Checked(nId)) << nId;
    }
    EXPECT_TRUE(Checked(IDC_OPEN_FILE));
    EXPECT_EQ(::GetFocus(), Item(IDC_DIRECTORY));
    for (int nId : {IDC_ENUMERATE, IDC_TEST_COMPARE}) {
        EXPECT_EQ(::GetWindowLongW(Item(nId), GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON)
            << nId << " is no default button";
    }

    EXPECT_EQ(HeaderCount(List()), 1);
    EXPECT_EQ(Heading(List(), 0), u"Files found");
    RECT client{};
    ::GetClientRect(List(), &client);
    EXPECT_EQ(::SendMessageW(List(), LVM_GETCOLUMNWIDTH, 0, 0), client.right);
    const auto dwEx =
        static_cast<DWORD>(::SendMessageW(List(), LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
    EXPECT_EQ(dwEx & (LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES),
              static_cast<DWORD>(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES));
    EXPECT_EQ(Status(), u"");

    char16_t szCaption[64] = {};
    ::GetWindowTextW(Dlg(), Wide(szCaption), 64);
    EXPECT_EQ(std::u16string(szCaption), u"Zendrel");
    EXPECT_NE(::SendMessageW(Dlg(), WM_GETICON, ICON_BIG, 0), 0);
    EXPECT_NE(::SendMessageW(Dlg(), WM_GETICON, ICON_SMALL, 0), 0);
}

TEST_F(ZendrelDlgWin32Test, TheTemplateLandsInPixelsAsMapDialogRectSays) {
    struct Row {
        int nId, x, y, cx, cy;
    };
    const Row rows[] = {{IDC_DIRECTORY, 125, 15, 130, 12}, {IDC_RECURSIVE, 270, 18, 121, 16},
                        {IDC_OPEN_DIR, 279, 132, 109, 11}, {IDC_ENUMERATE, 125, 112, 62, 15},
                        {IDC_FILE_LIST, 0, 146, 395, 125}, {IDC_STATUS, 1, 272, 370, 8}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.nId);
        const RECT pixels = PixelsOf(Dlg(), row.x, row.y, row.cx, row.cy);
        EXPECT_EQ(Sides(PlaceOf(Dlg(), Item(row.nId))), Sides(pixels));
    }
    RECT client{};
    ::GetClientRect(Dlg(), &client);
    const RECT size = PixelsOf(Dlg(), 0, 0, 395, 281);
    EXPECT_EQ(client.right, size.right);
    EXPECT_EQ(client.bottom, size.bottom);
}

TEST_F(ZendrelDlgWin32Test, EnumerateListsWhatTheFormLetsThrough) {
    SetText(Item(IDC_INCLUDE_FILES), u"*.txt");
    Click(IDC_RECURSIVE);
    Click(IDC_ENUMERATE);
    EXPECT_EQ(Status(), u"Found 2 files.");
    EXPECT_EQ(Column(List(), 0), (std::vector<std::u16string>{u"a.txt", u"c.txt"}));
    EXPECT_EQ(ColumnWidth(0), ClientWidth()) << "no strip right of the column";

    SetText(Item(IDC_EXCLUDE_DIRS), u"sub");
    Click(IDC_ENUMERATE);
    EXPECT_EQ(Status(), u"Found 1 files.");
    EXPECT_EQ(Column(List(), 0), (std::vector<std::u16string>{u"a.txt"}));
}

TEST_F(ZendrelDlgWin32Test, TheSelfTestMarksEachCaseAndCountsThem) {
    Click(IDC_TEST_COMPARE);
    EXPECT_EQ(Status(), u"Passed: 1 tests. Failed: 1 tests.");
    EXPECT_EQ(Heading(List(), 0), u"Test Case");
    EXPECT_EQ(Heading(List(), 1), u"Result");
    EXPECT_EQ(Column(List(), 1), (std::vector<std::u16string>{u"", u"passed", u"failed"}));
    EXPECT_EQ(ColumnWidth(0) + ColumnWidth(1), ClientWidth()) << "no strip right of the columns";

    // The rows are cases read from a file, not files: a double-click hands
    // nothing to the shell, under either choice.
    ClickRow(Dlg(), List(), 1, true);
    Click(IDC_OPEN_DIR);
    ClickRow(Dlg(), List(), 1, true);
    EXPECT_TRUE(m_arrShell.empty());
    Click(IDC_OPEN_FILE);

    // Enumerate puts the list back to its one column.
    Click(IDC_ENUMERATE);
    EXPECT_EQ(HeaderCount(List()), 1);
    EXPECT_EQ(Heading(List(), 0), u"Files found");
}

// A NUL in a case line stays in the row and shows by its name; a UTF-16 case
// file, as Windows editors save one, reads as its text.
TEST_F(ZendrelDlgWin32Test, ANulShowsByNameAndAUtf16CaseFileReads) {
    m_tree.WriteFile("Zendrel/test.txt", std::string("\"a\0*\" \"a\0b\" true\r\n", 18));
    Click(IDC_TEST_COMPARE);
    EXPECT_EQ(Column(List(), 0), std::vector<std::u16string>{u"\"a<NUL>*\" \"a<NUL>b\" true"});
    EXPECT_EQ(Status(), u"Passed: 1 tests. Failed: 0 tests.");

    std::string utf16 = "\xFF\xFE";
    for (const char c : std::string_view("# c\r\n\"\xE9\" \"\xE9\" true\r\n")) {
        utf16 += {c, '\0'};
    }
    m_tree.WriteFile("Zendrel/test.txt", utf16);
    Click(IDC_TEST_COMPARE);
    EXPECT_EQ(Column(List(), 0),
              (std::vector<std::u16string>{u"# c", u"\"\u00E9\" \"\u00E9\" true"}));
    EXPECT_EQ(Status(), u"Passed: 1 tests. Failed: 0 tests.");
}

TEST_F(ZendrelDlgWin32Test, AMissingCaseFileEndsInTheErrorBox) {
    ChangeDirectory(".");
    Click(IDC_TEST_COMPARE);
    ASSERT_EQ(m_arrBoxes.size(), 1u);
    // The name as given, and where the system looked: beside the tree.
    wchar_t szDirectory[MAX_PATH] = {};
    ::GetCurrentDirectoryW(MAX_PATH, szDirectory);
    std::u16string parent = Utf16(szDirectory);
    parent.resize(parent.rfind(u'\\'));
    // The reason in Windows' words, not the C library's: no folder Zendrel here.
    EXPECT_EQ(m_arrBoxes[0],
              u"app_zendrel_dlg_win32_test|Cannot open the file \"..\\Zendrel\\test.txt\" (" +
                  parent + u"\\Zendrel\\test.txt): " +
                  Utf16FromFsBytes(SystemErrorText(ERROR_PATH_NOT_FOUND)) + u".")
        << FsBytesFromUtf16(m_arrBoxes[0]);
    EXPECT_TRUE(::IsWindowVisible(Dlg()));
}

TEST_F(ZendrelDlgWin32Test, ADoubleClickAsksTheShellForTheFileOrItsFolder) {
    Click(IDC_RECURSIVE);
    Click(IDC_FULL_PATH);
    Click(IDC_ENUMERATE);
    const std::u16string run = Text(Item(IDC_DIRECTORY));
    ASSERT_EQ(ItemText(List(), 2, 0), run + u"\\sub\\c.txt");
    ClickRow(Dlg(), List(), 2, true);
    Click(IDC_OPEN_DIR);
    ClickRow(Dlg(), List(), 2, true);
    EXPECT_EQ(m_arrShell, (std::vector<std::u16string>{u"open|" + run + u"\\sub\\c.txt",
                                                       u"explore|" + run + u"\\sub"}));

    // A refusal is the shell's to report, in its own message: no box of ours.
    SetShellHookForTesting([this](const ShellRequest& r) { m_arrShell.push_back(r.strFile.Std()); },
                           false);
    ClickRow(Dlg(), List(), 2, true);
    EXPECT_EQ(m_arrShell.size(), 3u);
    EXPECT_TRUE(m_arrBoxes.empty());
}

// The error box is captioned with the program's name, not the executable's.
TEST_F(ZendrelDlgWin32Test, TheKeysAreTheDialogManagers) {
    // The arrows move within the group and select the radio button.
    Focus(Dlg(), Item(IDC_OPEN_FILE));
    PressKey(Dlg(), VK_DOWN);
    EXPECT_TRUE(Checked(IDC_OPEN_DIR));
    EXPECT_FALSE(Checked(IDC_OPEN_FILE));
    PressKey(Dlg(), VK_UP);
    EXPECT_TRUE(Checked(IDC_OPEN_FILE));

    // Enter on a focused button clicks it, and the dialog stays.
    Focus(Dlg(), Item(IDC_ENUMERATE));
    PressKey(Dlg(), VK_RETURN);
    WaitForWalk();
    EXPECT_EQ(Status(), u"Found 2 files.");
    EXPECT_TRUE(::IsWindowVisible(Dlg()));

    // Enter in a field ends the dialog, the form read first.
    SetText(Item(IDC_EXCLUDE_FILES), u"*.obj");
    Focus(Dlg(), Item(IDC_EXCLUDE_FILES));
    PressKey(Dlg(), VK_RETURN);
    EXPECT_FALSE(::IsWindowVisible(Dlg()));
    EXPECT_EQ(m_dlg.m_strExclFiles, CString(u"*.obj"));
}

// The keyboard and the list as a user meets them, each row through the real
// controls: what is typed goes to the focused control's queue, and the
// dialog manager, the list view and the dialog make of it what they do.
TEST_F(ZendrelDlgWin32Test, KeysAndTheListActAsOnLinux) {
    m_tree.WriteFile("run/sub/cab.txt", "");
    const auto enumerate = [this](bool bFullPath) {
        if (Checked(IDC_FULL_PATH) != bFullPath) {
            Click(IDC_FULL_PATH);
        }
        if (!Checked(IDC_RECURSIVE)) {
            Click(IDC_RECURSIVE);
        }
        Click(IDC_ENUMERATE);
        Pump(Dlg());
    };
    const auto typeInList = [this](std::u16string_view text) {
        // A pause first, so that the list starts a new search.
        ::Sleep(1200);
        Focus(Dlg(), List());
        TypeChars(Dlg(), text);
    };
    const auto focusRow = [this](int nItem) {
        return static_cast<int>(::SendMessageW(List(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1),
                                               LVNI_FOCUSED)) == nItem;
    };
    // Enter presses the focused button: Enumerate lists again.
    const auto enterPresses = [this](int nId) {
        EXPECT_EQ(::GetFocus(), Item(nId));
        ::SetWindowTextW(Item(IDC_STATUS), L"");
        PressKey(Dlg(), VK_RETURN);
        WaitForWalk();
        EXPECT_TRUE(::IsWindowVisible(Dlg()));
        return Status();
    };
    const std::u16string found = u"Found 5 files.";
    const std::u16string run = Text(Item(IDC_DIRECTORY));

    struct Row {
        std::string name;
        std::function<void()> run;
    };
    std::vector<Row> rows = {
        {"typing a letter selects the next row with it",
         [&] {
             enumerate(false); // a.txt b.cpp c.txt cab.txt d.obj
             typeInList(u"B");
             EXPECT_EQ(SelectedRows(List()), std::vector<int>{1});
             EXPECT_TRUE(focusRow(1));
         }},
        {"a quickly typed word selects the row it starts",
         [&] {
             typeInList(u"ca");
             EXPECT_EQ(SelectedRows(List()), std::vector<int>{3});
         }},
        {"the search wraps round to the first row",
         [&] {
             typeInList(u"a");
             EXPECT_EQ(SelectedRows(List()), std::vector<int>{0});
         }},
        {"a prefix no row has leaves the selection",
         [&] {
             typeInList(u"zz");
             EXPECT_EQ(SelectedRows(List()), std::vector<int>{0});
         }},
        {"a letter typed with Shift moves the selection, not extends it",
         [&] {
             ::Sleep(1200);
             Focus(Dlg(), List());
             BYTE keys[256] = {};
             ::GetKeyboardState(keys);
             keys[VK_SHIFT] = 0x80;
             ::SetKeyboardState(keys);
             TypeChars(Dlg(), u"D");
             keys[VK_SHIFT] = 0;
             ::SetKeyboardState(keys);
             EXPECT_EQ(SelectedRows(List()), std::vector<int>{4});
             EXPECT_TRUE(focusRow(4));
         }},
        {"Down, End, Home and Up move the selection row by row or to the ends",
         [&] {
             ClickRow(Dlg(), List(), 1);
             PressKey(Dlg(), VK_DOWN);
             EXPECT_EQ(SelectedRows(List()), std::vector<int>{2});
             PressKey(Dlg(), VK_END);
             EXPECT_EQ(SelectedRows(List()), std::vector<int>{4});
             EXPECT_TRUE(focusRow(4));
             EXPECT_EQ(::SendMessageW(List(), LVM_GETSELECTIONMARK, 0, 0), 4);
             PressKey(Dlg(), VK_HOME);
             PressKey(Dlg(), VK_UP);
             EXPECT_EQ(SelectedRows(List()), std::vector<int>{0}) << "Up stops at the first row";
         }},
        {"Down in the list just entered with Up selects the first row",
         [&] {
             enumerate(false);
             Focus(Dlg(), Item(IDC_OPEN_FILE));
             PressKey(Dlg(), VK_UP);
             ASSERT_EQ(::GetFocus(), List());
             PressKey(Dlg(), VK_DOWN);
             EXPECT_EQ(SelectedRows(List()), std::vector<int>{0});
             PressKey(Dlg(), VK_DOWN);
             EXPECT_EQ(SelectedRows(List()), std::vector<int>{1});
         }},
        {"Shift with a key selects from the selection mark to the row it moves to",
         [&] {
             const auto expect = [&](std::vector<int> selected, int nFocus) {
                 EXPECT_EQ(SelectedRows(List()), selected);
                 EXPECT_TRUE(focusRow(nFocus));
                 EXPECT_EQ(::SendMessageW(List(), LVM_GETSELECTIONMARK, 0, 0), 1);
             };
             ClickRow(Dlg(), List(), 1);
             PressShiftKey(Dlg(), VK_DOWN);
             expect({1, 2}, 2);
             PressShiftKey(Dlg(), VK_END);
             expect({1, 2, 3, 4}, 4);
             PressShiftKey(Dlg(), VK_HOME);
             expect({0, 1}, 0);
             PressShiftKey(Dlg(), VK_UP);
             expect({0, 1}, 0);
             // The page is longer than the list.
             PressShiftKey(Dlg(), VK_NEXT);
             expect({1, 2, 3, 4}, 4);
             PressShiftKey(Dlg(), VK_PRIOR);
             expect({0, 1}, 0);
         }},
        {"Ctrl+Shift with a key keeps the rows selected apart",
         [&] {
             ClickRow(Dlg(), List(), 0);
             ClickRow(Dlg(), List(), 2, false, MK_CONTROL);
             PressKeyHolding(Dlg(), VK_END, {VK_CONTROL, VK_SHIFT});
             EXPECT_EQ(SelectedRows(List()), (std::vector<int>{0, 2, 3, 4}));
             EXPECT_TRUE(focusRow(4));
             PressShiftKey(Dlg(), VK_UP);
             EXPECT_EQ(SelectedRows(List()), (std::vector<int>{2, 3})) << "Shift alone clears";
             PressKeyHolding(Dlg(), VK_HOME, {VK_CONTROL, VK_SHIFT});
             EXPECT_EQ(SelectedRows(List()), (std::vector<int>{0, 1, 2, 3}));
             EXPECT_TRUE(focusRow(0));
         }},
        {"Shift+click selects from the selection mark to the row",
         [&] {
             ClickRow(Dlg(), List(), 3);
             ClickRow(Dlg(), List(), 1, false, MK_SHIFT);
             EXPECT_EQ(SelectedRows(List()), (std::vector<int>{1, 2, 3}));
             ClickRow(Dlg(), List(), 4, false, MK_SHIFT);
             EXPECT_EQ(SelectedRows(List()), (std::vector<int>{3, 4}));
             EXPECT_TRUE(focusRow(4));
         }},
        {"Ctrl+A selects every row",
         [&] {
             Focus(Dlg(), List());
             PressCtrlKey(Dlg(), 'A');
             EXPECT_EQ(SelectedRows(List()), (std::vector<int>{0, 1, 2, 3, 4}));
         }},
        {"Ctrl+C copies bare names as text only",
         [&] {
             PressCtrlKey(Dlg(), 'C');
             EXPECT_EQ(ClipboardText(), u"a.txt\r\nb.cpp\r\nc.txt\r\ncab.txt\r\nd.obj\r\n");
             EXPECT_TRUE(ClipboardFiles().empty());
         }},
        {"Ctrl+C copies full paths as text and as files",
         [&] {
             enumerate(true);
             Focus(Dlg(), List());
             ClickRow(Dlg(), List(), 4);
             ClickRow(Dlg(), List(), 1, false, MK_CONTROL);
             // Selected, cleared by a click, and selected again: the copy
             // reads the selection as the list keeps it, not as it was.
             PressCtrlKey(Dlg(), 'A');
             ClickRow(Dlg(), List(), 4);
             ClickRow(Dlg(), List(), 1, false, MK_CONTROL);
             ASSERT_EQ(SelectedRows(List()), (std::vector<int>{1, 4}));
             PressCtrlKey(Dlg(), 'C');
             const std::u16string b = run + u"\\b.cpp";
             const std::u16string d = run + u"\\sub\\d.obj";
             EXPECT_EQ(ClipboardText(), b + u"\r\n" + d + u"\r\n");
             EXPECT_EQ(ClipboardFiles(), (std::vector<std::u16string>{b, d}));
         }},
        {"Enter after a click on a button presses it",
         [&] {
             ClickControl(Dlg(), Item(IDC_ENUMERATE));
             WaitForWalk();
             EXPECT_EQ(enterPresses(IDC_ENUMERATE), found);
         }},
        {"Enter after a mnemonic presses its button",
         [&] {
             Focus(Dlg(), Item(IDC_EXCLUDE_DIRS));
             PressMnemonic(Dlg(), u'e');
             WaitForWalk();
             EXPECT_EQ(enterPresses(IDC_ENUMERATE), found);
         }},
        {"Enter after Tab presses the button",
         [&] {
             Focus(Dlg(), Item(IDC_OPEN_FILE));
             PressKey(Dlg(), VK_TAB);
             EXPECT_EQ(enterPresses(IDC_ENUMERATE), found);
         }},
    };

    // Each arrow key from each control of the check boxes' group and of
    // the radio buttons' group: labels skipped, wrapping round, an auto
    // radio button checking itself; edit fields and the list keep them.
    struct Arrow {
        int nFrom, nPrevious, nNext;
    };
    const Arrow arrows[] = {
        {IDC_INCLUDE_FILES, IDC_INCLUDE_FILES, IDC_INCLUDE_FILES},
        {IDC_RECURSIVE, IDC_INCLUDE_FILES, IDC_FULL_PATH},
        {IDC_FULL_PATH, IDC_RECURSIVE, IDC_NOCASE_DIRS},
        {IDC_NOCASE_DIRS, IDC_FULL_PATH, IDC_NOCASE_FILES},
        {IDC_NOCASE_FILES, IDC_NOCASE_DIRS, IDC_INCLUDE_FILES},
        {IDC_OPEN_FILE, IDC_FILE_LIST, IDC_OPEN_DIR},
        {IDC_OPEN_DIR, IDC_OPEN_FILE, IDC_ENUMERATE},
        {IDC_ENUMERATE, IDC_OPEN_DIR, IDC_TEST_COMPARE},
        {IDC_TEST_COMPARE, IDC_ENUMERATE, IDC_FILE_LIST},
        {IDC_FILE_LIST, IDC_FILE_LIST, IDC_FILE_LIST},
    };
    for (const Arrow& arrow : arrows) {
        for (const auto& [vk, pszKey] :
             {std::pair{VK_UP, "Up"}, std::pair{VK_LEFT, "Left"}, std::pair{VK_DOWN, "Down"},
              std::pair{VK_RIGHT, "Right"}}) {
            const bool bForward = vk == VK_DOWN || vk == VK_RIGHT;
            const int nTo = bForward ? arrow.nNext : arrow.nPrevious;
            rows.push_back(
                {std::string(pszKey) + " from " + std::to_string(arrow.nFrom), [=, this] {
                     const bool bRecursive = Checked(IDC_RECURSIVE);
                     Focus(Dlg(), Item(arrow.nFrom));
                     const int nChecked = Checked(IDC_OPEN_FILE) ? IDC_OPEN_FILE : IDC_OPEN_DIR;
                     PressKey(Dlg(), vk);
                     EXPECT_EQ(::GetDlgCtrlID(::GetFocus()), nTo);
                     const bool bToRadio = nTo == IDC_OPEN_FILE || nTo == IDC_OPEN_DIR;
                     EXPECT_TRUE(Checked(bToRadio ? nTo : nChecked))
                         << "a radio button reached checks itself";
                     EXPECT_EQ(Checked(IDC_RECURSIVE), bRecursive) << "no check box toggles";
                 }});
        }
    }
    // Last, as it ends the dialog: a click on a button leaves no default
    // button behind, so Enter in a field goes to OK.
    rows.push_back({"Enter in a field after a click on a button ends the dialog", [&] {
                        ClickControl(Dlg(), Item(IDC_ENUMERATE));
                        WaitForWalk();
                        ClickControl(Dlg(), Item(IDC_EXCLUDE_FILES));
                        ::SetWindowTextW(Item(IDC_STATUS), L"");
                        PressKey(Dlg(), VK_RETURN);
                        EXPECT_EQ(Status(), u"");
                        EXPECT_FALSE(::IsWindowVisible(Dlg()));
                    }});

    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        row.run();
    }
}

// What the status line says at a walk's end: every directory read, some not
// (the listing's fault hook), and a missing working directory in the words
// zendrel-scan.exe gives.
TEST_F(ZendrelDlgWin32Test, TheEndSaysWhatCouldNotBeRead) {
    const std::string missing = m_tree.Path("run/none");
    const fixture::RunResult scan = fixture::RunProgram({fixture::ScanProgram(), missing});
    const std::size_t nReason = scan.err.rfind("': ");
    ASSERT_NE(nReason, std::string::npos) << scan.err;
    std::string reason = scan.err.substr(nReason + 3);
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r')) {
        reason.pop_back();
    }
    Click(IDC_RECURSIVE);
    const std::u16string run = Text(Item(IDC_DIRECTORY));
    struct Row {
        const char* name;
        std::u16string dir;
        bool bFailSub;
        std::u16string status;
    };
    const Row rows[] = {
        {"every directory read", run, false, u"Found 4 files."},
        {"one unreadable", run, true, u"Found 2 files. Could not read 1 directory."},
        {"a missing working directory", Utf16FromGeneralisedUtf8(missing), false,
         u"Found 0 files. Could not read the working directory: " +
             Utf16FromGeneralisedUtf8(reason) + u"."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CDirSearch::SetFaultHookForTesting([&row](const std::u16string& path, long entry) {
            return row.bFailSub && entry == -1 && path.ends_with(u"\\sub\\");
        });
        SetText(Item(IDC_DIRECTORY), row.dir.c_str());
        Click(IDC_ENUMERATE);
        CDirSearch::SetFaultHookForTesting(nullptr);
        EXPECT_EQ(Status(), row.status);
        EXPECT_TRUE(m_arrBoxes.empty());
    }
}

// A walk slowed by the listing's fault hook to some seconds: each directory
// takes 100 ms to open, so that the rows come a few at a time.
class SlowWalkWin32Test : public ZendrelDlgWin32Test {
protected:
    void SetUp() override {
        ZendrelDlgWin32Test::SetUp();
        std::vector<std::string> paths;
        for (int nDir = 0; nDir < 400; ++nDir) {
            const std::string dir = "run/slow/" + std::to_string(1000 + nDir);
            paths.push_back(dir + "/a.txt");
            paths.push_back(dir + "/b.txt");
        }
        m_tree.Build(paths);
        SetText(Item(IDC_DIRECTORY), Utf16FromGeneralisedUtf8(m_tree.Path("run/slow")).c_str());
        Click(IDC_RECURSIVE);
        m_nThreads = fixture::ThreadsOfThisProcess();
        CDirSearch::SetFaultHookForTesting([](const std::u16string&, long entry) {
            if (entry == -1) {
                ::Sleep(100);
            }
            return false;
        });
    }
    void TearDown() override {
        m_gate.Open();
        CDirSearch::SetFaultHookForTesting(nullptr);
        ZendrelDlgWin32Test::TearDown();
    }
    // The walk runs: the form is closed to input.
    bool Walking() const { return !::IsWindowEnabled(Item(IDC_ENUMERATE)); }
    // Runs a dialog modally on the tree, holds its walk in the middle of a
    // read and ends it by end: the window goes at once and answers, and the
    // dialog (DoModal) ends once the walk's thread has, after the read.
    void ExpectTheEndWaitsForNoRead(const std::function<void(HWND hDlg)>& end) {
        // Held at a directory halfway through the walk.
        CDirSearch::SetFaultHookForTesting(m_gate.HoldingOpensOf(u"1200"));
        m_gate.Close();
        CZendrelDlg dlg;
        bool bOpened = false;
        // What the thread timers run inside the dialog's loop; their
        // callbacks take no context.
        static std::function<void()> s_script;
        static std::function<void()> s_open;
        s_open = [&] {
            bOpened = true;
            m_gate.Open();
            // A window that did not go has failed already; it must not hang the test.
            if (::IsWindowVisible(dlg.GetSafeHwnd())) {
                ::SendMessageW(dlg.GetSafeHwnd(), WM_SYSCOMMAND, SC_CLOSE, 0);
            }
        };
        s_script = [&] {
            const HWND hDlg = dlg.GetSafeHwnd();
            SetText(::GetDlgItem(hDlg, IDC_DIRECTORY), Text(Item(IDC_DIRECTORY)).c_str());
            ::SendDlgItemMessageW(hDlg, IDC_RECURSIVE, BM_CLICK, 0, 0);
            ::SendDlgItemMessageW(hDlg, IDC_ENUMERATE, BM_CLICK, 0, 0);
            // No row need be shown yet: the walk's own thread, rather than
            // wait for a worker, may have taken the held read itself.
            if (!PumpUntil(hDlg, [&] { return m_gate.Held() > 0; })) {
                ADD_FAILURE() << "no read was held";
                m_gate.Open();
                dlg.EndDialog(IDCANCEL);
                return;
            }
            end(hDlg);
            EXPECT_FALSE(::IsWindowVisible(hDlg)) << "gone at once";
            EXPECT_TRUE(AnswersFromAnotherThread(hDlg, WM_GETTEXT));
            EXPECT_EQ(Text(::GetDlgItem(hDlg, IDC_STATUS)).rfind(u"Stopped: found ", 0), 0U);
            // A while later, in the same loop: had the dialog ended before
            // the read, it would be gone by then.
            ::SetTimer(nullptr, 0, 300, [](HWND, UINT, UINT_PTR nId, DWORD) {
                ::KillTimer(nullptr, nId);
                s_open();
            });
        };
        ::SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR nId, DWORD) {
            ::KillTimer(nullptr, nId);
            s_script();
        });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_TRUE(bOpened) << "the dialog ended before the read it waits for";
        m_gate.Open();
        EXPECT_EQ(fixture::ThreadsSettledTo(m_nThreads), m_nThreads);
    }
    // A key to the list, where a walk keeps the focus: whichever window of
    // the display is active, unlike PressKey's.
    static void KeyOnList(HWND hList, UINT vk) {
        ::PostMessageW(hList, WM_KEYDOWN, vk, 1);
        ::PostMessageW(hList, WM_KEYUP, vk, static_cast<LPARAM>(0xC0000001u));
        Pump(::GetParent(hList));
    }
    bool AnswersFromAnotherThread(UINT message) { return AnswersFromAnotherThread(Dlg(), message); }
    // What another program asks a window that may hang, from a thread of
    // its own while this one runs the queue: whether it was answered.
    static bool AnswersFromAnotherThread(HWND hDlg, UINT message) {
        bool bAnswered = false;
        bool bDone = false;
        wchar_t szText[64] = {};
        std::thread asker([&] {
            DWORD_PTR result = 0;
            const HWND hTarget = message == WM_GETTEXT ? ::GetDlgItem(hDlg, IDC_STATUS) : hDlg;
            bAnswered = ::SendMessageTimeoutW(hTarget, message, std::size(szText),
                                              reinterpret_cast<LPARAM>(szText), SMTO_NORMAL, 5000,
                                              &result) != 0;
            ::PostMessageW(hDlg, WM_NULL, 0, 0);
            bDone = true;
        });
        PumpUntil(hDlg, [&] { return bDone; });
        asker.join();
        return bAnswered;
    }

    std::size_t m_nThreads = 0;
    fixture::CReadGate m_gate;
};

TEST_F(SlowWalkWin32Test, TheDialogAnswersAndTheRowsGrowThenEscapeStopsAndEnds) {
    Press(IDC_ENUMERATE);
    ASSERT_TRUE(Walking());
    EXPECT_TRUE(AnswersFromAnotherThread(WM_NULL));
    EXPECT_TRUE(AnswersFromAnotherThread(WM_GETTEXT));
    EXPECT_TRUE(Walking());

    // Closed to input but for the list; the busy cursor over it all.
    for (const int nId : {IDC_DIRECTORY, IDC_INCLUDE_FILES, IDC_RECURSIVE, IDC_OPEN_FILE,
                          IDC_ENUMERATE, IDC_TEST_COMPARE}) {
        EXPECT_FALSE(::IsWindowEnabled(Item(nId))) << nId;
    }
    EXPECT_TRUE(::IsWindowEnabled(List()));
    // Another program's window on the display may have taken the activation.
    EXPECT_TRUE(::GetFocus() == List() || ::GetActiveWindow() != Dlg());
    ::SendMessageW(Item(IDC_DIRECTORY), WM_SETCURSOR, reinterpret_cast<WPARAM>(Item(IDC_DIRECTORY)),
                   MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(::GetCursor(), ::LoadCursorW(nullptr, IDC_APPSTARTING));

    ASSERT_TRUE(PumpUntil(Dlg(), [&] { return ItemCount(List()) > 0; }));
    const int nFirst = ItemCount(List());
    ASSERT_TRUE(PumpUntil(Dlg(), [&] { return ItemCount(List()) > nFirst; }));
    EXPECT_EQ(::SendMessageW(List(), LVM_GETTOPINDEX, 0, 0), 0) << "the list stays at its top";
    ASSERT_TRUE(PumpUntil(Dlg(), [&] {
        return Status() == u"Listing... " + Utf16FromFsBytes(std::to_string(ItemCount(List()))) +
                               u" files so far.";
    }));

    // Enter neither stops the walk nor ends the dialog.
    KeyOnList(List(), VK_RETURN);
    EXPECT_TRUE(Walking());
    EXPECT_TRUE(::IsWindowVisible(Dlg()));

    KeyOnList(List(), VK_ESCAPE);
    const int nStopped = ItemCount(List());
    const std::u16string stopped =
        u"Stopped: found " + Utf16FromFsBytes(std::to_string(nStopped)) + u" files.";
    EXPECT_EQ(Status(), stopped);
    EXPECT_LT(nStopped, 800) << "the walk was stopped before its end";
    EXPECT_TRUE(::IsWindowVisible(Dlg()));
    WaitForWalk();
    EXPECT_EQ(fixture::ThreadsSettledTo(m_nThreads), m_nThreads);
    ::Sleep(300);
    Pump(Dlg());
    EXPECT_EQ(ItemCount(List()), nStopped) << "nothing is added after the stop";
    EXPECT_EQ(Status(), stopped);

    // Escape once more ends the dialog.
    KeyOnList(List(), VK_ESCAPE);
    EXPECT_FALSE(::IsWindowVisible(Dlg()));
}

TEST_F(SlowWalkWin32Test, TheCloseBoxStopsTheWalkAndEndsTheDialog) {
    Press(IDC_ENUMERATE);
    ASSERT_TRUE(PumpUntil(Dlg(), [&] { return ItemCount(List()) > 0; }));
    ASSERT_TRUE(Walking());
    ::SendMessageW(Dlg(), WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_FALSE(::IsWindowVisible(Dlg()));
    WaitForWalk();
    EXPECT_EQ(fixture::ThreadsSettledTo(m_nThreads), m_nThreads);
}

TEST_F(SlowWalkWin32Test, EscapeAgainDuringAStopGoesAtOnceAndEndsOnceTheReadInProgressHas) {
    ExpectTheEndWaitsForNoRead([](HWND hDlg) {
        KeyOnList(::GetDlgItem(hDlg, IDC_FILE_LIST), VK_ESCAPE);
        KeyOnList(::GetDlgItem(hDlg, IDC_FILE_LIST), VK_ESCAPE);
    });
}

TEST_F(SlowWalkWin32Test, TheCloseBoxDuringAReadGoesAtOnceAndEndsOnceTheReadHas) {
    ExpectTheEndWaitsForNoRead([](HWND hDlg) { ::SendMessageW(hDlg, WM_SYSCOMMAND, SC_CLOSE, 0); });
}

TEST_F(ZendrelDlgWin32Test, EscapeEndsTheDialog) {
    Focus(Dlg(), Item(IDC_DIRECTORY));
    PressKey(Dlg(), VK_ESCAPE);
    EXPECT_FALSE(::IsWindowVisible(Dlg()));
}

// The radio buttons carry no tab stop in the template; the system gives
// one to the checked button of an automatic group, so Tab stops there too.
TEST_F(ZendrelDlgWin32Test, TabVisitsTheControlsInTemplateOrder) {
    for (const int nChecked : {IDC_OPEN_FILE, IDC_OPEN_DIR}) {
        SCOPED_TRACE(nChecked);
        if (nChecked != IDC_OPEN_FILE) {
            Click(nChecked);
        }
        const int order[] = {
            IDC_DIRECTORY, IDC_EXCLUDE_DIRS, IDC_EXCLUDE_FILES, IDC_INCLUDE_DIRS, IDC_INCLUDE_FILES,
            IDC_RECURSIVE, IDC_FULL_PATH,    IDC_NOCASE_DIRS,   IDC_NOCASE_FILES, nChecked,
            IDC_ENUMERATE, IDC_TEST_COMPARE, IDC_FILE_LIST,     IDC_DIRECTORY};
        HWND hControl = Item(order[0]);
        for (std::size_t n = 1; n < std::size(order); ++n) {
            hControl = ::GetNextDlgTabItem(Dlg(), hControl, FALSE);
            EXPECT_EQ(::GetDlgCtrlID(hControl), order[n]) << "step " << n;
        }
    }
}

TEST_F(ZendrelDlgWin32Test, TheIconsComeFromTheResourcesAtTheirOwnSizes) {
    const auto hBig = reinterpret_cast<HICON>(::SendMessageW(Dlg(), WM_GETICON, ICON_BIG, 0));
    const auto hSmall = reinterpret_cast<HICON>(::SendMessageW(Dlg(), WM_GETICON, ICON_SMALL, 0));
    ASSERT_NE(hBig, nullptr);
    ASSERT_NE(hSmall, nullptr);
    for (const auto& [hIcon, nMetric] :
         {std::pair{hBig, SM_CXICON}, std::pair{hSmall, SM_CXSMICON}}) {
        ICONINFO info{};
        ASSERT_TRUE(::GetIconInfo(hIcon, &info));
        BITMAP bitmap{};
        ::GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof(bitmap), &bitmap);
        EXPECT_EQ(bitmap.bmWidth, ::GetSystemMetrics(nMetric));
        ::DeleteObject(info.hbmColor);
        ::DeleteObject(info.hbmMask);
    }
}

// The program's resources, as the resource script links them into every
// program built with it (this test included).
TEST(ZendrelResourcesWin32Test, CarryTheIconGroupTheVersionAndTheManifest) {
    const HRSRC hGroup = ::FindResourceW(nullptr, MAKEINTRESOURCEW(IDI_MAIN), RT_GROUP_ICON);
    ASSERT_NE(hGroup, nullptr);
    // A group directory: reserved, type, then the count of its images.
    const auto* pGroup = static_cast<const WORD*>(::LockResource(::LoadResource(nullptr, hGroup)));
    EXPECT_EQ(pGroup[2], 9) << "48, 32 and 16 pixels, each in three colour depths";

    EXPECT_NE(::FindResourceW(nullptr, MAKEINTRESOURCEW(1), RT_MANIFEST), nullptr);

    const HRSRC hVersion = ::FindResourceW(nullptr, MAKEINTRESOURCEW(1), RT_VERSION);
    ASSERT_NE(hVersion, nullptr);
    const void* pVersion = ::LockResource(::LoadResource(nullptr, hVersion));
    VS_FIXEDFILEINFO* pInfo = nullptr;
    UINT nSize = 0;
    // VerQueryValueW reads only from the block it is given.
    ASSERT_TRUE(::VerQueryValueW(pVersion, L"\\", reinterpret_cast<void**>(&pInfo), &nSize));
    EXPECT_EQ(pInfo->dwFileVersionMS, 0x00010000u);
    EXPECT_EQ(pInfo->dwFileVersionLS, 0x00000001u);
    EXPECT_EQ(pInfo->dwProductVersionMS, 0x00010000u);
    EXPECT_EQ(pInfo->dwProductVersionLS, 0x00000001u);
}

// DoModal runs the dialog manager's own loop; a timer inside it presses the
// key, as a user would.
TEST(ZendrelDlgModalWin32Test, EnterEndsThroughOkAndEscapeThroughCancel) {
    for (const UINT vk : {VK_RETURN, VK_ESCAPE}) {
        SCOPED_TRACE(vk);
        static UINT s_vk;
        static CZendrelDlg* s_pDlg;
        s_vk = vk;
        CZendrelDlg dlg;
        s_pDlg = &dlg;
        const UINT_PTR nTimer = ::SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR nId, DWORD) {
            ::KillTimer(nullptr, nId);
            // The field the focus starts in, named: another program's window
            // on the display may have taken the activation, and the focus
            // with it.
            const HWND hField = ::GetDlgItem(s_pDlg->GetSafeHwnd(), IDC_DIRECTORY);
            ::SetWindowTextW(hField, L"typed");
            ::PostMessageW(hField, WM_KEYDOWN, s_vk, 1);
        });
        const INT_PTR nResult = dlg.DoModal();
        ::KillTimer(nullptr, nTimer);
        EXPECT_EQ(nResult, vk == VK_RETURN ? IDOK : IDCANCEL);
        // The focus starts in the working-directory field; OK reads it.
        if (vk == VK_RETURN) {
            EXPECT_EQ(dlg.m_strDirectory, CString(u"typed"));
        }
    }
}

} // namespace
