// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// bare_list_win32: the system's owner-data list view alone, with none of Zendrel's code, timed
// on the actions the dialog's list takes, to tell the control's own costs from ours.
//
//   bare_list_win32.exe ROWS [ACTION,...]
//
// A top-level window holds one report list view (LVS_OWNERDATA, full-row
// selection) of ROWS rows whose texts its window procedure makes up on
// request. Each action is timed from its input to the list repainted; one
// line per action on stdout: "action seconds selected-rows"; with a list of
// actions, only those are timed.
//
//   select-all           LVM_SETITEMSTATE(-1, LVIS_SELECTED), as Ctrl+A
//   select-all-noredraw  the same between WM_SETREDRAW FALSE and TRUE
//   click-clears         a click on a row while every row is selected
//   next-selected        LVM_GETNEXTITEM(LVNI_SELECTED) over every row
//   down, end, pgdn      the keys, from one selected row
//   shift+...            Shift+End, Shift+Up from a selection of every
//                        row, Shift+Down, a Shift+click on the last row:
//                        the control's own answer, and (-noredraw) the same
//                        between WM_SETREDRAW FALSE and TRUE
//   select-half-by-rows-noredraw  half the rows selected by one
//                        LVM_SETITEMSTATE each, painting held off
//   next-selected-gap    LVM_GETNEXTITEM(-1, LVNI_SELECTED) with only the
//                        last row selected
//
// Last, with LVIS_SELECTED in the callback mask (LVM_SETCALLBACKMASK), the
// selection kept by the window procedure (every row, or the focused one)
// and each action followed by the number of rows whose state the control
// asked for:
//
//   callback-select-all    every row selected in that model, the list
//                          invalidated
//   callback-click-clears  a click on a row while every row is selected
//   callback-down          Down, the control's own answer
#include <chrono>
#include <cstdio>
#include <cwchar>
#include <string>
// clang-format off
#include <windows.h>
#include <commctrl.h> // after windows.h, which it needs
// clang-format on

namespace {

HWND g_hList = nullptr;
// The selection with LVIS_SELECTED in the callback mask: every row, or the
// row the control last focused; and the state requests it answered.
bool g_bCallback = false;
bool g_bAllSelected = false;
int g_nFocused = -1;
long g_nStateRequests = 0;

LRESULT CALLBACK FrameProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NOTIFY) {
        const auto* pHeader = reinterpret_cast<const NMHDR*>(lParam);
        if (pHeader->code == LVN_GETDISPINFOW) {
            const auto* pInfo = reinterpret_cast<const NMLVDISPINFOW*>(lParam);
            if ((pInfo->item.mask & LVIF_TEXT) != 0 && pInfo->item.cchTextMax > 0) {
                std::swprintf(pInfo->item.pszText, static_cast<std::size_t>(pInfo->item.cchTextMax),
                              L"C:\\tree\\file%d.txt", pInfo->item.iItem);
            }
            if (g_bCallback && (pInfo->item.mask & LVIF_STATE) != 0) {
                ++g_nStateRequests;
                if (g_bAllSelected || pInfo->item.iItem == g_nFocused) {
                    const_cast<NMLVDISPINFOW*>(pInfo)->item.state |= LVIS_SELECTED;
                }
            }
            return 0;
        }
        if (g_bCallback && pHeader->code == LVN_ITEMCHANGED) {
            const auto* pChange = reinterpret_cast<const NMLISTVIEW*>(lParam);
            if (pChange->iItem >= 0 && (pChange->uNewState & LVIS_FOCUSED) != 0) {
                g_bAllSelected = false;
                g_nFocused = pChange->iItem;
            }
        }
    }
    if (message == WM_DESTROY) {
        ::PostQuitMessage(0);
    }
    return ::DefWindowProcW(hWnd, message, wParam, lParam);
}

void Pump() {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

void SetAll(bool bSelected) {
    LVITEMW item{};
    item.stateMask = LVIS_SELECTED;
    item.state = bSelected ? LVIS_SELECTED : 0;
    ::SendMessageW(g_hList, LVM_SETITEMSTATE, static_cast<WPARAM>(-1),
                   reinterpret_cast<LPARAM>(&item));
}

void SetShift(bool bDown) {
    BYTE keys[256] = {};
    ::GetKeyboardState(keys);
    keys[VK_SHIFT] = bDown ? 0x80 : 0;
    ::SetKeyboardState(keys);
}

void Key(UINT vk, bool bShift = false) {
    SetShift(bShift);
    ::PostMessageW(g_hList, WM_KEYDOWN, vk, 1);
    ::PostMessageW(g_hList, WM_KEYUP, vk, static_cast<LPARAM>(0xC0000001u));
    Pump();
    SetShift(false);
}

// A click on a row, scrolled into view first.
void Click(int nRow, bool bShift = false) {
    ::SendMessageW(g_hList, LVM_ENSUREVISIBLE, static_cast<WPARAM>(nRow), FALSE);
    RECT rect{};
    rect.left = LVIR_LABEL;
    ::SendMessageW(g_hList, LVM_GETITEMRECT, static_cast<WPARAM>(nRow),
                   reinterpret_cast<LPARAM>(&rect));
    const LPARAM at = MAKELPARAM(rect.left + 5, (rect.top + rect.bottom) / 2);
    const WPARAM keys = bShift ? MK_SHIFT : 0;
    SetShift(bShift);
    ::PostMessageW(g_hList, WM_LBUTTONDOWN, MK_LBUTTON | keys, at);
    ::PostMessageW(g_hList, WM_LBUTTONUP, keys, at);
    Pump();
    SetShift(false);
}

// Runs change with the list's painting held off, then invalidates it.
template <class Change> void WithoutRedraw(Change change) {
    ::SendMessageW(g_hList, WM_SETREDRAW, FALSE, 0);
    change();
    ::SendMessageW(g_hList, WM_SETREDRAW, TRUE, 0);
    ::InvalidateRect(g_hList, nullptr, TRUE);
}

void SetState(int nItem, UINT uState, UINT uMask) {
    LVITEMW item{};
    item.stateMask = uMask;
    item.state = uState;
    ::SendMessageW(g_hList, LVM_SETITEMSTATE, static_cast<WPARAM>(nItem),
                   reinterpret_cast<LPARAM>(&item));
}

// The actions to time, from the command line: all when empty.
std::wstring g_strOnly;

// Runs prepare untimed, then times action up to the list repainted; false
// when the command line left the action out.
template <class Prepare, class Action>
bool Time(const char* pszName, Prepare prepare, Action action) {
    if (!g_strOnly.empty()) {
        const std::string name = std::string(",") + pszName + ",";
        if ((L"," + g_strOnly + L",").find(std::wstring(name.begin(), name.end())) ==
            std::wstring::npos) {
            return false;
        }
    }
    prepare();
    ::RedrawWindow(g_hList, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    const auto start = std::chrono::steady_clock::now();
    action();
    ::RedrawWindow(g_hList, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    const auto nSelected = static_cast<int>(::SendMessageW(g_hList, LVM_GETSELECTEDCOUNT, 0, 0));
    std::printf("%s %.4f %d\n", pszName, elapsed.count(), nSelected);
    std::fflush(stdout);
    return true;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: bare_list_win32 ROWS [ACTION,...]\n");
        return 2;
    }
    if (argc == 3) {
        g_strOnly = argv[2];
    }
    const int nRows = static_cast<int>(std::wcstol(argv[1], nullptr, 10));
    INITCOMMONCONTROLSEX init{sizeof(init), ICC_LISTVIEW_CLASSES};
    ::InitCommonControlsEx(&init);
    WNDCLASSW frame{};
    frame.lpfnWndProc = FrameProc;
    frame.hInstance = ::GetModuleHandleW(nullptr);
    frame.lpszClassName = L"BareListFrame";
    frame.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    ::RegisterClassW(&frame);
    const HWND hFrame = ::CreateWindowExW(0, L"BareListFrame", L"bare list", WS_OVERLAPPEDWINDOW, 0,
                                          0, 640, 400, nullptr, nullptr, frame.hInstance, nullptr);
    g_hList =
        ::CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
                          WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS, 0,
                          0, 620, 360, hFrame, nullptr, frame.hInstance, nullptr);
    ::SendMessageW(g_hList, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT);
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.cx = 580;
    column.pszText = const_cast<wchar_t*>(L"Files found");
    ::SendMessageW(g_hList, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
    ::SendMessageW(g_hList, LVM_SETITEMCOUNT, static_cast<WPARAM>(nRows), 0);
    ::ShowWindow(hFrame, SW_SHOW);
    ::SetFocus(g_hList);
    Pump();

    // The prepared selections, made with painting held off, as the prepare
    // is not timed and a clear of many rows would otherwise take minutes.
    const auto selectOne = [] {
        WithoutRedraw([] { SetAll(false); });
        Click(0);
    };
    const auto selectAll = [selectOne] {
        selectOne();
        WithoutRedraw([] { SetAll(true); });
    };
    Time("select-all", selectOne, [] { SetAll(true); });
    Time("select-all-noredraw", selectOne, [] { WithoutRedraw([] { SetAll(true); }); });
    Time("click-clears", selectAll, [] { Click(1); });
    Time("next-selected", selectAll, [nRows] {
        int nItem = -1;
        int nCount = 0;
        while ((nItem = static_cast<int>(::SendMessageW(
                    g_hList, LVM_GETNEXTITEM, static_cast<WPARAM>(nItem), LVNI_SELECTED))) >= 0) {
            ++nCount;
        }
        if (nCount != nRows) {
            std::fprintf(stderr, "bare_list_win32: %d rows selected of %d\n", nCount, nRows);
        }
    });
    Time("down", selectOne, [] { Key(VK_DOWN); });
    Time("end", selectOne, [] { Key(VK_END); });
    Time("pgdn", selectOne, [] { Key(VK_NEXT); });
    Time("down-by-hand", selectOne, [] {
        LVITEMW item{};
        item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        item.state = 0;
        ::SendMessageW(g_hList, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&item));
        item.state = LVIS_SELECTED | LVIS_FOCUSED;
        ::SendMessageW(g_hList, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&item));
        ::SendMessageW(g_hList, LVM_SETSELECTIONMARK, 0, 1);
        ::SendMessageW(g_hList, LVM_ENSUREVISIBLE, 1, FALSE);
    });
    Time("end-by-hand", selectOne, [nRows] {
        LVITEMW item{};
        item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        item.state = 0;
        ::SendMessageW(g_hList, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&item));
        item.state = LVIS_SELECTED | LVIS_FOCUSED;
        ::SendMessageW(g_hList, LVM_SETITEMSTATE, static_cast<WPARAM>(nRows - 1),
                       reinterpret_cast<LPARAM>(&item));
        ::SendMessageW(g_hList, LVM_SETSELECTIONMARK, 0, nRows - 1);
        ::SendMessageW(g_hList, LVM_ENSUREVISIBLE, static_cast<WPARAM>(nRows - 1), FALSE);
    });
    Time("clear-noredraw", selectAll, [] { WithoutRedraw([] { SetAll(false); }); });

    // The keys and the click that extend a selection, the control's own
    // answer, with painting and held off from it.
    const auto selectToEnd = [selectOne] {
        selectOne();
        WithoutRedraw([] { Key(VK_END, true); });
    };
    const int nLast = nRows - 1;
    Time("shift+end", selectOne, [] { Key(VK_END, true); });
    Time("shift+end-noredraw", selectOne, [] { WithoutRedraw([] { Key(VK_END, true); }); });
    Time("shift+up-from-all", selectToEnd, [] { Key(VK_UP, true); });
    Time("shift+up-from-all-noredraw", selectToEnd,
         [] { WithoutRedraw([] { Key(VK_UP, true); }); });
    Time("shift+down", selectOne, [] { Key(VK_DOWN, true); });
    Time("shift+click-far-noredraw", selectOne,
         [nLast] { WithoutRedraw([nLast] { Click(nLast, true); }); });
    // What one row's state costs from outside the control, with painting
    // held off: the first half of the rows selected one by one.
    Time("select-half-by-rows-noredraw", selectOne, [nRows] {
        WithoutRedraw([nRows] {
            for (int i = 1; i < nRows / 2; ++i) {
                SetState(i, LVIS_SELECTED, LVIS_SELECTED);
            }
        });
    });
    // The control's search for the next selected row over rows that are
    // not: from row 0 with only the last selected.
    Time(
        "next-selected-gap",
        [nLast] {
            WithoutRedraw([] { SetAll(false); });
            Click(nLast);
        },
        [] { ::SendMessageW(g_hList, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED); });

    ::SendMessageW(g_hList, LVM_SETCALLBACKMASK, LVIS_SELECTED, 0);
    g_bCallback = true;
    const auto timeCallback = [](const char* pszName, auto prepare, auto action) {
        if (Time(pszName, prepare, action)) {
            std::printf("%s-state-requests %ld\n", pszName, g_nStateRequests);
        }
    };
    const auto callbackOne = [] {
        Click(0);
        g_nStateRequests = 0;
    };
    const auto callbackAll = [callbackOne] {
        callbackOne();
        g_bAllSelected = true;
    };
    timeCallback("callback-select-all", callbackOne, [] {
        g_bAllSelected = true;
        ::InvalidateRect(g_hList, nullptr, FALSE);
    });
    timeCallback("callback-click-clears", callbackAll, [] { Click(1); });
    timeCallback("callback-down", callbackOne, [] { Key(VK_DOWN); });
    ::DestroyWindow(hFrame);
    Pump();
    return 0;
}
