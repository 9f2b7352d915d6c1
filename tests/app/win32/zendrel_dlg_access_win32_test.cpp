// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// The main dialog on the Win32 framework as a screen reader meets it, through the
// system's accessibility (oleacc): every control's name, the list named by its heading,
// the status line's changes announced, and the focus shown on entering the list.
#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "app/res/resource.h"
#include "app/zendrel_dlg.h"
#include "tests/framework/print_text.h"
#include "tests/framework/win32/win32_test_support.h"
#include "tests/support/fixture.h"

// After the system headers that win32_test_support.h brings in their order.
#include <oleacc.h>

namespace {

using namespace win32test;

// A control's accessible name and role, as a screen reader asks for them.
struct Accessible {
    HRESULT hrName = E_FAIL;
    std::u16string strName;
    long nRole = -1;
};

Accessible AccessibleOf(HWND hControl) {
    Accessible result;
    IAccessible* pAccessible = nullptr;
    if (FAILED(::AccessibleObjectFromWindow(hControl, static_cast<DWORD>(OBJID_CLIENT),
                                            __uuidof(IAccessible),
                                            reinterpret_cast<void**>(&pAccessible)))) {
        return result;
    }
    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR name = nullptr;
    result.hrName = pAccessible->get_accName(self, &name);
    if (name != nullptr) {
        result.strName = Utf16(name);
        ::SysFreeString(name);
    }
    VARIANT role{};
    if (SUCCEEDED(pAccessible->get_accRole(self, &role)) && role.vt == VT_I4) {
        result.nRole = role.lVal;
    }
    pAccessible->Release();
    return result;
}

// The name-changed events of the client object of one window, as an
// assistive program's hook receives them.
std::vector<std::chrono::steady_clock::time_point>* g_pEvents = nullptr;
HWND g_hWatched = nullptr;

void CALLBACK RecordEvent(HWINEVENTHOOK, DWORD event, HWND hWnd, LONG idObject, LONG idChild, DWORD,
                          DWORD) {
    if (g_pEvents != nullptr && event == EVENT_OBJECT_NAMECHANGE && hWnd == g_hWatched &&
        idObject == OBJID_CLIENT && idChild == CHILDID_SELF) {
        g_pEvents->push_back(std::chrono::steady_clock::now());
    }
}

class ZendrelDlgAccessWin32Test : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(::OleInitialize(nullptr)));
        m_tree.Build({"run/a.txt", "run/b.cpp"});
        m_tree.WriteFile("Zendrel/test.txt", "\"a*\" \"abc\" true\r\n");
        ::GetCurrentDirectoryW(MAX_PATH, m_szPrevious);
        ::SetCurrentDirectoryW(Wide(Utf16FromFsBytes(m_tree.Path("run")).c_str()));
        ASSERT_TRUE(m_dlg.Create());
        Pump(Dlg());
    }
    void TearDown() override {
        if (m_hHook != nullptr) {
            ::UnhookWinEvent(m_hHook);
        }
        g_pEvents = nullptr;
        ::SetCurrentDirectoryW(m_szPrevious);
        ::OleUninitialize();
    }

    HWND Dlg() const { return m_dlg.GetSafeHwnd(); }
    HWND Item(int nId) const { return ::GetDlgItem(Dlg(), nId); }
    // A click, and the walk it may start run to its end.
    void Click(int nId) {
        ::SendMessageW(Item(nId), BM_CLICK, 0, 0);
        ASSERT_TRUE(PumpUntil(Dlg(), [this] { return ::IsWindowEnabled(Item(IDC_ENUMERATE)); }));
    }

    fixture::CTempTree m_tree;
    wchar_t m_szPrevious[MAX_PATH] = {};
    CZendrelDlg m_dlg;
    HWINEVENTHOOK m_hHook = nullptr;
};

// The edit fields are named by the labels before them, by the system itself;
// the buttons by their texts without the access key's ampersand.
TEST_F(ZendrelDlgAccessWin32Test, EveryControlIsNamed) {
    struct Row {
        int nId;
        const char16_t* pszName;
    };
    const Row rows[] = {
        {IDC_DIRECTORY, u"Working directory:"},
        {IDC_EXCLUDE_DIRS, u"Exclude pattern for directories:"},
        {IDC_EXCLUDE_FILES, u"Exclude pattern for files:"},
        {IDC_INCLUDE_DIRS, u"Include pattern for directories:"},
        {IDC_INCLUDE_FILES, u"Include pattern for files:"},
        {IDC_RECURSIVE, u"Include subdirectories"},
        {IDC_FULL_PATH, u"Enumerate with full path"},
        {IDC_NOCASE_DIRS, u"Ignore case for directory names"},
        {IDC_NOCASE_FILES, u"Ignore case for file names"},
        {IDC_OPEN_FILE, u"open file"},
        {IDC_OPEN_DIR, u"open containing directory"},
        {IDC_ENUMERATE, u"Enumerate"},
        {IDC_TEST_COMPARE, u"Test compare algorithm"},
        {IDC_FILE_LIST, u"Files found"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.nId);
        const Accessible accessible = AccessibleOf(Item(row.nId));
        EXPECT_EQ(accessible.hrName, S_OK);
        EXPECT_EQ(accessible.strName, row.pszName);
    }
    EXPECT_EQ(AccessibleOf(Item(IDC_DIRECTORY)).nRole, ROLE_SYSTEM_TEXT);
    // The labels keep their texts: naming added no access key.
    EXPECT_EQ(Text(::GetWindow(Item(IDC_DIRECTORY), GW_HWNDPREV)), u"Working directory:");
}

TEST_F(ZendrelDlgAccessWin32Test, TheListIsNamedByItsFirstHeading) {
    Click(IDC_TEST_COMPARE);
    EXPECT_EQ(AccessibleOf(Item(IDC_FILE_LIST)).strName, u"Test Case");
    Click(IDC_ENUMERATE);
    EXPECT_EQ(AccessibleOf(Item(IDC_FILE_LIST)).strName, u"Files found");
}

// Each result is heard once, at once; a burst of changes is heard once
// more, two seconds after the announcement before it.
TEST_F(ZendrelDlgAccessWin32Test, TheStatusLineIsHeardWhenItChanges) {
    std::vector<std::chrono::steady_clock::time_point> events;
    g_pEvents = &events;
    g_hWatched = Item(IDC_STATUS);
    m_hHook = ::SetWinEventHook(EVENT_OBJECT_NAMECHANGE, EVENT_OBJECT_NAMECHANGE, nullptr,
                                &RecordEvent, ::GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
    ASSERT_NE(m_hHook, nullptr);

    Click(IDC_ENUMERATE);
    Pump(Dlg());
    ASSERT_EQ(events.size(), 1U);

    m_dlg.SetDlgItemText(IDC_STATUS, CString(u"Searching: 1 file"));
    m_dlg.SetDlgItemText(IDC_STATUS, CString(u"Searching: 2 files"));
    m_dlg.SetDlgItemText(IDC_STATUS, CString(u"Found 3 files."));
    Pump(Dlg());
    EXPECT_EQ(events.size(), 1U);
    const auto tLimit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (events.size() < 2 && std::chrono::steady_clock::now() < tLimit) {
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        Pump(Dlg());
    }
    ASSERT_EQ(events.size(), 2U);
    EXPECT_GE(events[1] - events[0], std::chrono::milliseconds(1500));
    EXPECT_EQ(AccessibleOf(Item(IDC_STATUS)).strName, u"Found 3 files.");
}

// Tabbing into a list with rows but none focused puts the focus on the
// first row, which the control then draws, without selecting it or moving
// the selection mark.
TEST_F(ZendrelDlgAccessWin32Test, TabbingIntoTheListShowsWhereTheFocusIs) {
    const HWND hList = Item(IDC_FILE_LIST);
    for (int nRun = 0; nRun < 2; ++nRun) {
        SCOPED_TRACE(nRun);
        Click(IDC_ENUMERATE);
        ASSERT_EQ(ItemCount(hList), 2);
        Focus(Dlg(), Item(IDC_TEST_COMPARE));
        PressKey(Dlg(), VK_TAB);
        ASSERT_EQ(::GetFocus(), hList);
        EXPECT_EQ(::SendMessageW(hList, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), 0);
        EXPECT_EQ(::SendMessageW(hList, LVM_GETSELECTEDCOUNT, 0, 0), 0);
        EXPECT_EQ(::SendMessageW(hList, LVM_GETSELECTIONMARK, 0, 0), -1);
    }
}

} // namespace
