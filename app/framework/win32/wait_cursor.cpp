// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
#include "app/framework/wait_cursor.h"

#include "app/framework/win32/win32.h"
#include "app/framework/wnd.h"

namespace {

int s_nDepth = 0;
HCURSOR s_hRestore = nullptr;

constexpr UINT_PTR kBusySubclassId = 0x4255; // "BU"

// A control asks its parent first (DefWindowProc), and a disabled one leaves
// the pointer to its parent, so the window's answer holds over all of them.
LRESULT CALLBACK BusyCursorProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam,
                                UINT_PTR /*nId*/, DWORD_PTR /*data*/) {
    if (message == WM_SETCURSOR && LOWORD(lParam) == HTCLIENT) {
        ::SetCursor(::LoadCursorW(nullptr, IDC_APPSTARTING));
        return TRUE;
    }
    return ::DefSubclassProc(hWnd, message, wParam, lParam);
}

// The cursor as the window under the pointer wants it now, when that is the
// window or one of its controls; elsewhere it is not ours to set.
void RefreshCursor(HWND hWnd) {
    POINT pt{};
    if (!::GetCursorPos(&pt)) {
        return;
    }
    const HWND hUnder = ::WindowFromPoint(pt);
    if (hUnder != nullptr && (hUnder == hWnd || ::IsChild(hWnd, hUnder))) {
        ::SendMessageW(hUnder, WM_SETCURSOR, reinterpret_cast<WPARAM>(hUnder),
                       MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    }
}

} // namespace

CWaitCursor::CWaitCursor() {
    const HCURSOR hWait = ::LoadCursorW(nullptr, IDC_WAIT);
    if (s_nDepth++ == 0) {
        s_hRestore = ::SetCursor(hWait);
    } else {
        ::SetCursor(hWait);
    }
}

CWaitCursor::~CWaitCursor() {
    if (--s_nDepth == 0) {
        ::SetCursor(s_hRestore);
    }
}

CBusyCursor::CBusyCursor(CWnd& window) : m_hWnd(window.GetSafeHwnd()) {
    if (m_hWnd != nullptr) {
        ::SetWindowSubclass(m_hWnd, &BusyCursorProc, kBusySubclassId, 0);
        RefreshCursor(m_hWnd);
    }
}

CBusyCursor::~CBusyCursor() {
    if (m_hWnd != nullptr && ::IsWindow(m_hWnd)) {
        ::RemoveWindowSubclass(m_hWnd, &BusyCursorProc, kBusySubclassId);
        RefreshCursor(m_hWnd);
    }
}
