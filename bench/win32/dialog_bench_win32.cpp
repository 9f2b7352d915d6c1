// dialog_bench_win32: one Enumerate through the real Win32 dialog, timed from the click
// to the rows shown.
//
//   dialog_bench_win32.exe DIR [LOG]
//
// It opens Zendrel's dialog, sets "Working directory:" to DIR, ticks "Include
// subdirectories" and "Enumerate with full path" and clicks "&Enumerate"
// with BM_CLICK. The handler runs to its end inside the click; the messages
// it left behind (the row count reaching the list view) are then processed
// and the list is painted. The time from the click to that point, the rows
// and the peak working set come out as one line on stdout, and are appended
// to LOG when given:
//
//   seconds=2.104 rows=1000000 status="Found 1000000 files." peak_kb=401234 before_kb=40123
//
// The exit status is 1 when the list view does not count every row of the
// list, when the status line does not count them, or when the handler raised
// an error box.
#include <chrono>
#include <cstdio>
#include <string>

#include "app/framework/win32/win32.h"
#include "app/zendrel_dlg.h"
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
    std::string errorBox;
    SetMessageBoxHookForTesting([&errorBox](const CString&, const CString& text) {
        errorBox = FsBytesFromUtf16(text.Std());
    });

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
    const long before = PeakKilobytes();

    const HWND hList = ::GetDlgItem(hDlg, IDC_FILE_LIST);
    const auto start = std::chrono::steady_clock::now();
    ::SendDlgItemMessageW(hDlg, IDC_ENUMERATE, BM_CLICK, 0, 0);
    Pump();
    ::RedrawWindow(hList, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;

    // The rows the control counts, not only those the list holds.
    const int rows = static_cast<int>(::SendMessageW(hList, LVM_GETITEMCOUNT, 0, 0));
    wchar_t szStatus[256] = {};
    ::GetDlgItemTextW(hDlg, IDC_STATUS, szStatus, 256);
    const std::string status = FsBytesFromUtf16(Utf16(szStatus));
    char line[512];
    std::snprintf(line, sizeof line,
                  "seconds=%.3f rows=%d status=\"%s\" peak_kb=%ld before_kb=%ld\n", elapsed.count(),
                  rows, status.c_str(), PeakKilobytes(), before);
    std::fputs(line, stdout);
    if (argc == 3) {
        if (std::FILE* log = _wfopen(argv[2], L"a")) {
            std::fputs(line, log);
            std::fclose(log);
        }
    }
    if (!errorBox.empty()) {
        std::fprintf(stderr, "dialog_bench_win32: error box: %s\n", errorBox.c_str());
        return 1;
    }
    if (rows != dlg.m_listCtrl.GetItemCount()) {
        std::fprintf(stderr, "dialog_bench_win32: the control counts %d of the list's %d rows\n",
                     rows, dlg.m_listCtrl.GetItemCount());
        return 1;
    }
    if (status != "Found " + std::to_string(rows) + " files.") {
        std::fprintf(stderr, "dialog_bench_win32: the status line does not count the %d rows\n",
                     rows);
        return 1;
    }
    return 0;
}
