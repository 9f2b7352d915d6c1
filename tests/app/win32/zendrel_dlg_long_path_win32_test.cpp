// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT

// The main dialog under Wine on a working directory past MAX_PATH: Enumerate
// lists the rows that zendrel-scan.exe lists for the same directory.
#include <gtest/gtest.h>

#include "app/res/resource.h"
#include "app/zendrel_dlg.h"
#include "engine/utf.h"
#include "tests/framework/win32/win32_test_support.h"
#include "tests/support/fixture.h"

namespace {

using namespace win32test;

TEST(ZendrelDlgLongPathWin32Test, ListsTheRowsOfZendrelScanBelowMaxPath) {
    fixture::CTempTree tree;
    // Four levels of 70 characters: the working directory alone passes 260.
    const std::string level(70, 'd');
    const std::string start = level + "/" + level + "/" + level + "/" + level;
    tree.Build({start + "/a.txt", start + "/sub/b.txt", start + "/sub/deeper/c.txt",
                start + "/x./in-x-dot.txt"});
    const std::string dir = tree.Path(start);
    const std::u16string wideDir = Utf16FromGeneralisedUtf8(dir);
    ASSERT_GT(wideDir.size(), 260u);

    const fixture::RunResult scan =
        fixture::RunProgram({fixture::ScanProgram(), "-r", "-f", "-0", dir});
    ASSERT_EQ(scan.exitCode, 0) << scan.err;
    std::vector<std::u16string> expected;
    for (const std::string& row : fixture::SplitTerminated(scan.out, '\0')) {
        expected.push_back(Utf16FromGeneralisedUtf8(row));
    }
    ASSERT_EQ(expected.size(), 4u);

    CZendrelDlg dlg;
    ASSERT_TRUE(dlg.Create());
    const HWND hDlg = dlg.GetSafeHwnd();
    Pump(hDlg);
    SetText(::GetDlgItem(hDlg, IDC_DIRECTORY), wideDir.c_str());
    for (const int nId : {IDC_RECURSIVE, IDC_FULL_PATH, IDC_ENUMERATE}) {
        ::SendMessageW(::GetDlgItem(hDlg, nId), BM_CLICK, 0, 0);
        Pump(hDlg);
    }
    ASSERT_TRUE(
        PumpUntil(hDlg, [&] { return ::IsWindowEnabled(::GetDlgItem(hDlg, IDC_ENUMERATE)); }));
    EXPECT_EQ(Text(::GetDlgItem(hDlg, IDC_STATUS)), u"Found 4 files.");
    EXPECT_EQ(Column(::GetDlgItem(hDlg, IDC_FILE_LIST), 0), expected);
}

} // namespace
