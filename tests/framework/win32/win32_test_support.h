// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// Driving a real Win32 dialog from a test: its message queue, texts, list rows and keys.
#pragma once

#include <algorithm>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "app/framework/win32/win32.h"

namespace win32test {

// Runs the queue until it is empty, as a modeless dialog's loop would: keys
// go through IsDialogMessageW, so Enter, Escape, Tab and the arrows do what
// the dialog manager makes of them.
inline void Pump(HWND hDlg) {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (hDlg == nullptr || !::IsDialogMessageW(hDlg, &msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
}

// Runs the queue, waiting for what comes, until done() holds or nTimeoutMs
// pass; whether done() held.
template <class Done> bool PumpUntil(HWND hDlg, Done done, DWORD nTimeoutMs = 10000) {
    const ULONGLONG nEnd = ::GetTickCount64() + nTimeoutMs;
    while (!done()) {
        const ULONGLONG nNow = ::GetTickCount64();
        if (nNow >= nEnd) {
            return false;
        }
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE,
                                    static_cast<DWORD>(std::min<ULONGLONG>(nEnd - nNow, 20)),
                                    QS_ALLINPUT);
        Pump(hDlg);
    }
    return true;
}

// Moves the focus as the dialog manager does (a push button that gets it
// becomes the default button while it has it).
inline void Focus(HWND hDlg, HWND hControl) {
    ::SendMessageW(hDlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(hControl), TRUE);
    Pump(hDlg);
}

// A template rectangle in pixels, as the dialog manager places a control: the
// corner and the size converted apart.
inline RECT PixelsOf(HWND hDlg, int x, int y, int cx, int cy) {
    RECT rect{x, y, cx, cy};
    ::MapDialogRect(hDlg, &rect);
    return RECT{rect.left, rect.top, rect.left + rect.right, rect.top + rect.bottom};
}

// Where a control sits in its dialog's client area.
inline RECT PlaceOf(HWND hDlg, HWND hControl) {
    RECT rect{};
    ::GetWindowRect(hControl, &rect);
    ::MapWindowPoints(nullptr, hDlg, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// The four sides of a rectangle, for one comparison with a readable failure.
inline std::vector<long> Sides(const RECT& rect) {
    return {rect.left, rect.top, rect.right, rect.bottom};
}

// A key pressed and released on the control that has the focus.
inline void PressKey(HWND hDlg, UINT vk) {
    const HWND hFocus = ::GetFocus();
    ::PostMessageW(hFocus, WM_KEYDOWN, vk, 1);
    ::PostMessageW(hFocus, WM_KEYUP, vk, static_cast<LPARAM>(0xC0000001u));
    Pump(hDlg);
}

// A key pressed with modifiers held (VK_CONTROL, VK_SHIFT), as the thread's
// key state has them.
inline void PressKeyHolding(HWND hDlg, UINT vk, std::initializer_list<int> held) {
    BYTE keys[256] = {};
    ::GetKeyboardState(keys);
    for (const int vkHeld : held) {
        keys[vkHeld] = 0x80;
    }
    ::SetKeyboardState(keys);
    PressKey(hDlg, vk);
    for (const int vkHeld : held) {
        keys[vkHeld] = 0;
    }
    ::SetKeyboardState(keys);
}

inline void PressCtrlKey(HWND hDlg, UINT vk) {
    PressKeyHolding(hDlg, vk, {VK_CONTROL});
}

inline void PressShiftKey(HWND hDlg, UINT vk) {
    PressKeyHolding(hDlg, vk, {VK_SHIFT});
}

// Alt with a letter, as the keyboard sends a mnemonic to the focused control.
inline void PressMnemonic(HWND hDlg, char16_t ch) {
    const LPARAM altDown = static_cast<LPARAM>(1) | (static_cast<LPARAM>(1) << 29);
    ::PostMessageW(::GetFocus(), WM_SYSCHAR, ch, altDown);
    Pump(hDlg);
}

// Characters typed quickly on the control that has the focus.
inline void TypeChars(HWND hDlg, std::u16string_view text) {
    for (const char16_t ch : text) {
        const HWND hFocus = ::GetFocus();
        ::PostMessageW(hFocus, WM_CHAR, ch, 1);
    }
    Pump(hDlg);
}

// A left click in the middle of a control, as the mouse gives it.
inline void ClickControl(HWND hDlg, HWND hControl) {
    RECT rect{};
    ::GetClientRect(hControl, &rect);
    const LPARAM at = MAKELPARAM(rect.right / 2, rect.bottom / 2);
    ::SendMessageW(hControl, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::SendMessageW(hControl, WM_LBUTTONUP, 0, at);
    Pump(hDlg);
}

// The selected rows of a list, in order.
inline std::vector<int> SelectedRows(HWND hList) {
    std::vector<int> rows;
    int nItem = -1;
    while ((nItem = static_cast<int>(::SendMessageW(
                hList, LVM_GETNEXTITEM, static_cast<WPARAM>(nItem), LVNI_SELECTED))) >= 0) {
        rows.push_back(nItem);
    }
    return rows;
}

// What the clipboard holds as text, and as files (empty when it has none).
inline std::u16string ClipboardText() {
    std::u16string text;
    if (::OpenClipboard(nullptr)) {
        if (const HANDLE hData = ::GetClipboardData(CF_UNICODETEXT)) {
            text = static_cast<const char16_t*>(::GlobalLock(hData));
            ::GlobalUnlock(hData);
        }
        ::CloseClipboard();
    }
    return text;
}

inline std::vector<std::u16string> FilesOf(HDROP hDrop) {
    std::vector<std::u16string> files;
    const UINT nCount = ::DragQueryFileW(hDrop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < nCount; ++i) {
        std::u16string file(::DragQueryFileW(hDrop, i, nullptr, 0) + 1, u'\0');
        file.resize(::DragQueryFileW(hDrop, i, Wide(file.data()), static_cast<UINT>(file.size())));
        files.push_back(file);
    }
    return files;
}

inline std::vector<std::u16string> ClipboardFiles() {
    std::vector<std::u16string> files;
    if (::OpenClipboard(nullptr)) {
        if (const HANDLE hData = ::GetClipboardData(CF_HDROP)) {
            files = FilesOf(static_cast<HDROP>(hData));
        }
        ::CloseClipboard();
    }
    return files;
}

inline std::u16string Text(HWND hWnd) {
    std::u16string text(static_cast<std::size_t>(::GetWindowTextLengthW(hWnd)) + 1, u'\0');
    const int nLength = ::GetWindowTextW(hWnd, Wide(text.data()), static_cast<int>(text.size()));
    text.resize(static_cast<std::size_t>(nLength));
    return text;
}

inline void SetText(HWND hWnd, const char16_t* pszText) {
    ::SendMessageW(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(pszText));
}

inline int ItemCount(HWND hList) {
    return static_cast<int>(::SendMessageW(hList, LVM_GETITEMCOUNT, 0, 0));
}

// What the list view shows in a cell: asked of the control, which asks its
// owner for the text.
inline std::u16string ItemText(HWND hList, int nItem, int nSubItem) {
    char16_t buffer[512] = {};
    LVITEMW item{};
    item.iSubItem = nSubItem;
    item.pszText = Wide(buffer);
    item.cchTextMax = 512;
    ::SendMessageW(hList, LVM_GETITEMTEXTW, static_cast<WPARAM>(nItem),
                   reinterpret_cast<LPARAM>(&item));
    return buffer;
}

inline std::vector<std::u16string> Column(HWND hList, int nSubItem) {
    std::vector<std::u16string> rows;
    for (int nItem = 0; nItem < ItemCount(hList); ++nItem) {
        rows.push_back(ItemText(hList, nItem, nSubItem));
    }
    return rows;
}

inline std::u16string Heading(HWND hList, int nCol) {
    char16_t buffer[256] = {};
    HDITEMW item{};
    item.mask = HDI_TEXT;
    item.pszText = Wide(buffer);
    item.cchTextMax = 256;
    const auto hHeader = reinterpret_cast<HWND>(::SendMessageW(hList, LVM_GETHEADER, 0, 0));
    ::SendMessageW(hHeader, HDM_GETITEMW, static_cast<WPARAM>(nCol),
                   reinterpret_cast<LPARAM>(&item));
    return buffer;
}

inline int HeaderCount(HWND hList) {
    const auto hHeader = reinterpret_cast<HWND>(::SendMessageW(hList, LVM_GETHEADER, 0, 0));
    return static_cast<int>(::SendMessageW(hHeader, HDM_GETITEMCOUNT, 0, 0));
}

// A mouse button pressed on the middle of a row, scrolled into view first,
// and a double-click there when bDouble is set; keys are the modifiers held
// (MK_SHIFT, MK_CONTROL). The list view turns them into its notifications.
inline void ClickRow(HWND hDlg, HWND hList, int nItem, bool bDouble = false, WPARAM keys = 0) {
    Pump(hDlg); // the control learns of rows appended in a burst from the queue
    ::SendMessageW(hList, LVM_ENSUREVISIBLE, static_cast<WPARAM>(nItem), FALSE);
    RECT rect{};
    rect.left = LVIR_LABEL;
    ::SendMessageW(hList, LVM_GETITEMRECT, static_cast<WPARAM>(nItem),
                   reinterpret_cast<LPARAM>(&rect));
    const LPARAM at = MAKELPARAM((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    ::SendMessageW(hList, WM_LBUTTONDOWN, MK_LBUTTON | keys, at);
    ::SendMessageW(hList, WM_LBUTTONUP, keys, at);
    if (bDouble) {
        ::SendMessageW(hList, WM_LBUTTONDBLCLK, MK_LBUTTON | keys, at);
        ::SendMessageW(hList, WM_LBUTTONUP, keys, at);
    }
    Pump(hDlg);
}

} // namespace win32test
