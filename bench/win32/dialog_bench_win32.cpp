// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// dialog_bench_win32: one Enumerate through the real Win32 dialog, timed from the click
// to the rows shown.
//
//   dialog_bench_win32.exe DIR [LOG]
//
// It opens Zendrel's dialog, sets "Working directory:" to DIR, ticks "Include
// subdirectories" and "Enumerate with full path" and clicks "&Enumerate"
// with BM_CLICK. The walk runs on a thread of its own; the messages are
// handled until the dialog takes input again, the list painted when its first
// rows arrive and at the end. The times from the click to the first row shown
// and to the end, the longest wait of another thread's WM_NULL meanwhile, the
// rows and the peak working set come out as
// bench/dialog_result.h's one line, on stdout and appended to LOG when given.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "app/framework/win32/win32.h"
#include "app/zendrel_dlg.h"
#include "bench/dialog_result.h"
#include "engine/utf.h"

// clang-format off
#include <psapi.h> // after the system headers that win32.h brings
// clang-format on

namespace {

long PeakKilobytes() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof(counters);
    ::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof(counters));
    return static_cast<long>(counters.PeakWorkingSetSize / 1024);
}

void Pump() {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: dialog_bench_win32 DIR [LOG]\n");
        return 2;
    }
    EnumerateResult result;
    CatchErrorBoxes(result.sErrorBox);

    CZendrelDlg dlg;
    if (!dlg.Create()) {
        std::fprintf(stderr, "dialog_bench_win32: the dialog could not be shown\n");
        return 1;
    }
    const HWND hDlg = dlg.GetSafeHwnd();
    Pump();
    ::SetDlgItemTextW(hDlg, IDC_DIRECTORY, argv[1]);
    ::SendDlgItemMessageW(hDlg, IDC_RECURSIVE, BM_CLICK, 0, 0);
    ::SendDlgItemMessageW(hDlg, IDC_FULL_PATH, BM_CLICK, 0, 0);
    Pump();
    result.nBeforeKb = PeakKilobytes();

    const HWND hList = ::GetDlgItem(hDlg, IDC_FILE_LIST);
    const HWND hEnumerate = ::GetDlgItem(hDlg, IDC_ENUMERATE);
    const auto start = std::chrono::steady_clock::now();
    const auto since = [start] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    ::SendMessageW(hEnumerate, BM_CLICK, 0, 0);
    // Another thread sends WM_NULL every 20 ms, as IsHungAppWindow's callers
    // do, and keeps the longest wait for the answer.
    std::atomic<bool> bProbing = true;
    std::atomic<bool> bProbeEnded = false;
    double dAnswerMax = 0;
    std::thread probe([&] {
        while (bProbing) {
            const auto sent = std::chrono::steady_clock::now();
            DWORD_PTR answer = 0;
            ::SendMessageTimeoutW(hDlg, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &answer);
            const std::chrono::duration<double> waited = std::chrono::steady_clock::now() - sent;
            dAnswerMax = std::max(dAnswerMax, waited.count());
            ::Sleep(20);
        }
        bProbeEnded = true;
        ::PostMessageW(hDlg, WM_NULL, 0, 0);
    });
    // Until the first rows are shown, the list is looked at after each
    // message, so that the paints queued behind them do not count; what the
    // list still has to paint is painted then.
    bool bFirstShown = false;
    while (!bFirstShown && !::IsWindowEnabled(hEnumerate)) {
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_ALLINPUT);
        MSG msg;
        while (!bFirstShown && ::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
            if (::SendMessageW(hList, LVM_GETITEMCOUNT, 0, 0) > 0) {
                ::RedrawWindow(hList, nullptr, nullptr, RDW_UPDATENOW);
                result.dFirstSeconds = since();
                bFirstShown = true;
            }
        }
    }
    while (!::IsWindowEnabled(hEnumerate)) {
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_ALLINPUT);
        Pump();
    }
    Pump();
    ::RedrawWindow(hList, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    result.dSeconds = since();
    // The probe's last WM_NULL is answered here, not left waiting on a join.
    bProbing = false;
    while (!bProbeEnded) {
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        Pump();
    }
    probe.join();
    result.dAnswerMaxSeconds = dAnswerMax;
    // The rows the control counts, not only those the list holds.
    result.nRowsShown = static_cast<int>(::SendMessageW(hList, LVM_GETITEMCOUNT, 0, 0));
    result.nRowsListed = dlg.m_listCtrl.GetItemCount();
    wchar_t szStatus[256] = {};
    ::GetDlgItemTextW(hDlg, IDC_STATUS, szStatus, 256);
    result.sStatus = FsBytesFromUtf16(Utf16(szStatus));
    result.nPeakKb = PeakKilobytes();
    std::FILE* pLog = argc == 3 ? _wfopen(argv[2], L"a") : nullptr;
    const int nStatus = ReportEnumerate("dialog_bench_win32", result, pLog);
    if (pLog != nullptr) {
        std::fclose(pLog);
    }
    return nStatus;
}
