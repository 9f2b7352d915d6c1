// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// self_test_bench_win32: one self-test through the real Win32 dialog, timed
// from the click to the rows shown.
//
//   cd DIR\run && self_test_bench_win32.exe      # reads DIR\Zendrel\test.txt
//
// It opens Zendrel's dialog and clicks "&Test Compare" with BM_CLICK, which
// reads ..\Zendrel\test.txt from the current directory as the dialog always
// does, then paints the list. One line on stdout: "self-test SECONDS rows N
// peak KB", the peak being the process's working set. bench/self_test_bench.cpp
// is its twin.
#include <chrono>
#include <cstdio>

#include "app/framework/win32/win32.h"
#include "app/zendrel_dlg.h"
#include "bench/dialog_result.h"

// clang-format off
#include <psapi.h> // after the system headers that win32.h brings
// clang-format on

int wmain(int argc, wchar_t**) {
    if (argc != 1) {
        std::fprintf(stderr, "usage: self_test_bench_win32\n");
        return 2;
    }
    std::string sErrorBox;
    CatchErrorBoxes(sErrorBox);

    CZendrelDlg dlg;
    if (!dlg.Create()) {
        std::fprintf(stderr, "self_test_bench_win32: the dialog could not be shown\n");
        return 1;
    }
    const HWND hDlg = dlg.GetSafeHwnd();
    const HWND hList = ::GetDlgItem(hDlg, IDC_FILE_LIST);
    const auto pump = [] {
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    };
    pump();
    const auto start = std::chrono::steady_clock::now();
    ::SendDlgItemMessageW(hDlg, IDC_TEST_COMPARE, BM_CLICK, 0, 0);
    pump();
    ::RedrawWindow(hList, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof(counters);
    ::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof(counters));
    std::printf("self-test %.3f rows %d peak %ld KB\n", elapsed.count(),
                static_cast<int>(::SendMessageW(hList, LVM_GETITEMCOUNT, 0, 0)),
                static_cast<long>(counters.PeakWorkingSetSize / 1024));
    if (!sErrorBox.empty()) {
        std::fprintf(stderr, "self_test_bench_win32: %s\n", sErrorBox.c_str());
        return 1;
    }
    return 0;
}
