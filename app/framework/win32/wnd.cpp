// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
#include "app/framework/wnd.h"

#include "app/framework/win32/controls.h"
#include "app/framework/win32/icons.h"

// Carries out window operations by passing them to the system for the handle in m_hWnd. Text goes
// through CControl; the other methods check for a null handle themselves and then do nothing or
// return an empty or zero result.
void CWnd::SetWindowText(const CString& text) {
    CControl(m_hWnd).SetText(text.GetString());
}

CString CWnd::GetWindowText() const {
    return CString(CControl(m_hWnd).GetText());
}

void CWnd::GetClientRect(CRect* pRect) const {
    *pRect = CRect();
    RECT rect{};
    if (m_hWnd && ::GetClientRect(m_hWnd, &rect)) {
        *pRect = CRect(rect.left, rect.top, rect.right, rect.bottom);
    }
}

// Asks the top-level window, since a child isn't itself iconic when the window holding it is
// minimised.
BOOL CWnd::IsIconic() const {
    return m_hWnd && ::IsIconic(::GetAncestor(m_hWnd, GA_ROOT));
}

void CWnd::SetFocus() {
    if (m_hWnd) {
        ::SetFocus(m_hWnd);
    }
}

void CWnd::ShowWindow(int nCmdShow) {
    if (m_hWnd) {
        ::ShowWindow(m_hWnd, nCmdShow);
    }
}

void CWnd::EnableWindow(BOOL bEnable) {
    if (m_hWnd) {
        ::EnableWindow(m_hWnd, bEnable);
    }
}

void CWnd::SetRedraw(BOOL bRedraw) {
    if (m_hWnd) {
        ::SendMessageW(m_hWnd, WM_SETREDRAW, bRedraw, 0);
        // Changes made while drawing was off were never painted, so the frame, background and all
        // children are invalidated. Without RDW_UPDATENOW, painting waits for the next WM_PAINT.
        if (bRedraw) {
            ::RedrawWindow(m_hWnd, nullptr, nullptr,
                           RDW_ERASE | RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN);
        }
    }
}

void CWnd::UpdateWindow() {
    if (m_hWnd) {
        ::UpdateWindow(m_hWnd);
    }
}

BOOL CWnd::IsWindowEnabled() const {
    return m_hWnd && ::IsWindowEnabled(m_hWnd);
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_hWnd == nullptr) {
        return 0;
    }
    // Only the small icon is exchanged for the one SmallIconFor gives; ICON_BIG and other messages
    // pass unchanged.
    if (message == WM_SETICON && wParam == ICON_SMALL) {
        lParam = reinterpret_cast<LPARAM>(SmallIconFor(reinterpret_cast<HICON>(lParam)));
    }
    return ::SendMessageW(m_hWnd, message, wParam, lParam);
}
