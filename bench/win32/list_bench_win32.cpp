// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// list_bench_win32: the list's actions on many rows through the real Win32 dialog, each timed
// from the input to the list repainted.
//
//   list_bench_win32.exe ROWS [ACTION,...]
//
// It opens Zendrel's dialog, fills its list with ROWS full paths and gives
// the list the focus, then times each action as a user takes it: the input
// messages posted and run through the dialog's loop, and the list painted.
// One line per action on stdout: "action seconds"; with a list of
// actions, only those are timed.
#include <chrono>
#include <cstdio>
#include <cwchar>
#include <string>

#include "app/framework/win32/win32.h"
#include "app/zendrel_dlg.h"
#include "bench/dialog_result.h"

namespace {

HWND g_hDlg = nullptr;

void Pump() {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (!::IsDialogMessageW(g_hDlg, &msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
}

void SetCtrl(bool bDown) {
    BYTE keys[256] = {};
    ::GetKeyboardState(keys);
    keys[VK_CONTROL] = bDown ? 0x80 : 0;
    ::SetKeyboardState(keys);
}

void Key(HWND hList, UINT vk, bool bCtrl = false) {
    SetCtrl(bCtrl);
    ::PostMessageW(hList, WM_KEYDOWN, vk, 1);
    ::PostMessageW(hList, WM_KEYUP, vk, static_cast<LPARAM>(0xC0000001u));
    Pump();
    SetCtrl(false);
}

void Click(HWND hList, int nRow) {
    RECT rect{};
    rect.left = LVIR_LABEL;
    ::SendMessageW(hList, LVM_GETITEMRECT, static_cast<WPARAM>(nRow),
                   reinterpret_cast<LPARAM>(&rect));
    const LPARAM at = MAKELPARAM(rect.left + 5, (rect.top + rect.bottom) / 2);
    ::PostMessageW(hList, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::PostMessageW(hList, WM_LBUTTONUP, 0, at);
    Pump();
}

// The actions to time, from the command line: all when empty.
std::wstring g_strOnly;

// Runs prepare untimed, then times action up to the list repainted.
template <class Prepare, class Action>
void Time(HWND hList, const char* pszName, Prepare prepare, Action action) {
    if (!g_strOnly.empty()) {
        const std::string name(pszName);
        if (g_strOnly.find(std::wstring(name.begin(), name.end())) == std::wstring::npos) {
            return;
        }
    }
    prepare();
    ::RedrawWindow(hList, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    const auto start = std::chrono::steady_clock::now();
    action();
    ::RedrawWindow(hList, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    std::printf("%s %.4f\n", pszName, elapsed.count());
    std::fflush(stdout);
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: list_bench_win32 ROWS [ACTION,...]\n");
        return 2;
    }
    if (argc == 3) {
        g_strOnly = argv[2];
    }
    const long nRows = std::wcstol(argv[1], nullptr, 10);
    std::string sErrorBox;
    CatchErrorBoxes(sErrorBox);

    CZendrelDlg dlg;
    if (!dlg.Create()) {
        std::fprintf(stderr, "list_bench_win32: the dialog could not be shown\n");
        return 1;
    }
    g_hDlg = dlg.GetSafeHwnd();
    Pump();
    for (long n = 0; n < nRows; ++n) {
        const std::wstring path =
            L"C:\\tree\\d" + std::to_wstring(n / 10) + L"\\file" + std::to_wstring(n) + L".txt";
        dlg.m_listCtrl.InsertItem(
            static_cast<int>(n),
            std::u16string_view(reinterpret_cast<const char16_t*>(path.data()), path.size()));
    }
    Pump();
    const HWND hList = ::GetDlgItem(g_hDlg, IDC_FILE_LIST);
    ::SendMessageW(g_hDlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(hList), TRUE);
    Pump();
    const auto selectOne = [&] { Click(hList, 0); };
    const auto selectAll = [&] {
        Click(hList, 0);
        Key(hList, 'A', true);
    };
    Time(hList, "ctrl+a", selectOne, [&] { Key(hList, 'A', true); });
    Time(hList, "click-clears", selectAll, [&] { Click(hList, 1); });
    Time(hList, "ctrl+c", selectAll, [&] { Key(hList, 'C', true); });
    Time(hList, "down", selectOne, [&] { Key(hList, VK_DOWN); });
    Time(hList, "end", selectOne, [&] { Key(hList, VK_END); });
    Time(
        hList, "home", [&] { Key(hList, VK_END); }, [&] { Key(hList, VK_HOME); });
    Time(hList, "pgdn", selectOne, [&] { Key(hList, VK_NEXT); });
    Time(hList, "shift+end", selectOne, [&] {
        BYTE keys[256] = {};
        ::GetKeyboardState(keys);
        keys[VK_SHIFT] = 0x80;
        ::SetKeyboardState(keys);
        Key(hList, VK_END);
        keys[VK_SHIFT] = 0;
        ::SetKeyboardState(keys);
    });
    const int nSelected = static_cast<int>(::SendMessageW(hList, LVM_GETSELECTEDCOUNT, 0, 0));
    std::printf("selected %d\n", nSelected);
    return 0;
}
