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
// One line per action on stdout: "action seconds selected-rows"; with a
// list of actions, only those are timed.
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

// The modifiers held, as the thread's key state has them, and as a mouse
// message's keys.
enum Held : unsigned { kNone = 0, kCtrl = 1, kShift = 2 };

void SetHeld(unsigned held) {
    BYTE keys[256] = {};
    ::GetKeyboardState(keys);
    keys[VK_CONTROL] = (held & kCtrl) != 0 ? 0x80 : 0;
    keys[VK_SHIFT] = (held & kShift) != 0 ? 0x80 : 0;
    ::SetKeyboardState(keys);
}

void Key(HWND hList, UINT vk, unsigned held = kNone) {
    SetHeld(held);
    ::PostMessageW(hList, WM_KEYDOWN, vk, 1);
    ::PostMessageW(hList, WM_KEYUP, vk, static_cast<LPARAM>(0xC0000001u));
    Pump();
    SetHeld(kNone);
}

// A click on a row, scrolled into view first.
void Click(HWND hList, int nRow, unsigned held = kNone) {
    ::SendMessageW(hList, LVM_ENSUREVISIBLE, static_cast<WPARAM>(nRow), FALSE);
    RECT rect{};
    rect.left = LVIR_LABEL;
    ::SendMessageW(hList, LVM_GETITEMRECT, static_cast<WPARAM>(nRow),
                   reinterpret_cast<LPARAM>(&rect));
    const LPARAM at = MAKELPARAM(rect.left + 5, (rect.top + rect.bottom) / 2);
    const WPARAM keys =
        ((held & kCtrl) != 0 ? MK_CONTROL : 0) | ((held & kShift) != 0 ? MK_SHIFT : 0);
    SetHeld(held);
    ::PostMessageW(hList, WM_LBUTTONDOWN, MK_LBUTTON | keys, at);
    ::PostMessageW(hList, WM_LBUTTONUP, keys, at);
    Pump();
    SetHeld(kNone);
}

// The actions to time, from the command line: all when empty.
std::wstring g_strOnly;

// Runs prepare untimed, then times action up to the list repainted.
template <class Prepare, class Action>
void Time(HWND hList, const char* pszName, Prepare prepare, Action action) {
    if (!g_strOnly.empty()) {
        const std::string name = std::string(",") + pszName + ",";
        if ((L"," + g_strOnly + L",").find(std::wstring(name.begin(), name.end())) ==
            std::wstring::npos) {
            return;
        }
    }
    prepare();
    ::RedrawWindow(hList, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    const auto start = std::chrono::steady_clock::now();
    action();
    ::RedrawWindow(hList, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    const auto nSelected = static_cast<int>(::SendMessageW(hList, LVM_GETSELECTEDCOUNT, 0, 0));
    std::printf("%s %.4f %d\n", pszName, elapsed.count(), nSelected);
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
        Key(hList, 'A', kCtrl);
    };
    // Rows 0 to the last selected from row 0, the focus on the last.
    const auto selectToEnd = [&] {
        Click(hList, 0);
        Key(hList, VK_END, kShift);
    };
    const int nLast = static_cast<int>(nRows) - 1;
    Time(hList, "ctrl+a", selectOne, [&] { Key(hList, 'A', kCtrl); });
    Time(hList, "click-clears", selectAll, [&] { Click(hList, 1); });
    Time(hList, "ctrl+c", selectAll, [&] { Key(hList, 'C', kCtrl); });
    // Rows 0 to half the list, by a Shift+click there.
    Time(
        hList, "copy-half",
        [&] {
            Click(hList, 0);
            Click(hList, nLast / 2, kShift);
        },
        [&] { Key(hList, 'C', kCtrl); });
    // Every row but row 1, in two runs: the copy walks the selection.
    Time(
        hList, "copy-all-but-one",
        [&] {
            selectAll();
            Click(hList, 1, kCtrl);
        },
        [&] { Key(hList, 'C', kCtrl); });
    Time(hList, "down", selectOne, [&] { Key(hList, VK_DOWN); });
    Time(hList, "end", selectOne, [&] { Key(hList, VK_END); });
    Time(
        hList, "home", [&] { Key(hList, VK_END); }, [&] { Key(hList, VK_HOME); });
    Time(hList, "pgdn", selectOne, [&] { Key(hList, VK_NEXT); });
    Time(hList, "shift+end", selectOne, [&] { Key(hList, VK_END, kShift); });
    Time(
        hList, "shift+home",
        [&] {
            selectOne();
            Key(hList, VK_END);
        },
        [&] { Key(hList, VK_HOME, kShift); });
    // From the middle row: a long run that is not every row.
    Time(
        hList, "shift+end-from-middle", [&] { Click(hList, nLast / 2); },
        [&] { Key(hList, VK_END, kShift); });
    Time(hList, "shift+down", selectOne, [&] { Key(hList, VK_DOWN, kShift); });
    Time(hList, "shift+pgdn", selectOne, [&] { Key(hList, VK_NEXT, kShift); });
    // A page off the end of a selection of every row.
    Time(hList, "shift+pgup", selectToEnd, [&] { Key(hList, VK_PRIOR, kShift); });
    Time(hList, "ctrl+shift+end", selectOne, [&] { Key(hList, VK_END, kCtrl | kShift); });
    Time(hList, "shift+click-far", selectOne, [&] { Click(hList, nLast, kShift); });
    return 0;
}
