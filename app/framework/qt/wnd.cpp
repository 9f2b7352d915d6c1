// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
#include "app/framework/wnd.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include "app/framework/gdi.h"
#include "app/framework/qt/icon_resource.h"
#include "app/framework/qt/live_text.h"
#include "app/framework/qt/qt_text.h"
#include "app/framework/qt/qt_window.h"

// Carries out the window operations of CWnd on the Qt widget that m_hWnd stands for. Each call
// turns the handle back into a widget and does nothing, or answers empty or false, when it is
// null. Texts depend on the widget's type: edit fields, buttons and labels are tried first, and
// only then does a top-level window use its title. WindowProc handles two messages and keeps the
// icon handles between calls.
void CWnd::SetWindowText(const CString& text) {
    const QString qtext = QStringFromCString(text);
    if (auto* pEdit = qobject_cast<QLineEdit*>(WidgetFromHwnd(m_hWnd))) {
        pEdit->setText(qtext);
    } else if (auto* pButton = qobject_cast<QAbstractButton*>(WidgetFromHwnd(m_hWnd))) {
        pButton->setText(qtext);
    } else if (auto* pLabel = qobject_cast<QLabel*>(WidgetFromHwnd(m_hWnd))) {
        SetLiveText(*pLabel, qtext);
    } else if (WidgetFromHwnd(m_hWnd) && WidgetFromHwnd(m_hWnd)->isWindow()) {
        WidgetFromHwnd(m_hWnd)->setWindowTitle(qtext);
    }
}

CString CWnd::GetWindowText() const {
    if (auto* pEdit = qobject_cast<QLineEdit*>(WidgetFromHwnd(m_hWnd))) {
        return CStringFromQString(pEdit->text());
    }
    if (auto* pButton = qobject_cast<QAbstractButton*>(WidgetFromHwnd(m_hWnd))) {
        return CStringFromQString(pButton->text());
    }
    // Reads what the label shows now, which may be newer than the text last announced through
    // SetLiveText.
    if (auto* pLabel = qobject_cast<QLabel*>(WidgetFromHwnd(m_hWnd))) {
        return CStringFromQString(pLabel->text());
    }
    if (WidgetFromHwnd(m_hWnd) && WidgetFromHwnd(m_hWnd)->isWindow()) {
        return CStringFromQString(WidgetFromHwnd(m_hWnd)->windowTitle());
    }
    return CString();
}

// Left and top stay 0, so right and bottom are the width and height; without a widget all four are
// 0.
void CWnd::GetClientRect(CRect* pRect) const {
    *pRect = CRect();
    if (WidgetFromHwnd(m_hWnd)) {
        pRect->right = WidgetFromHwnd(m_hWnd)->width();
        pRect->bottom = WidgetFromHwnd(m_hWnd)->height();
    }
}

// Asks the top-level window, so a control answers for the dialog that contains it.
BOOL CWnd::IsIconic() const {
    return WidgetFromHwnd(m_hWnd) && WidgetFromHwnd(m_hWnd)->window()->isMinimized();
}

void CWnd::SetFocus() {
    if (WidgetFromHwnd(m_hWnd)) {
        WidgetFromHwnd(m_hWnd)->setFocus(Qt::OtherFocusReason);
    }
}

// Every command but SW_HIDE simply makes the widget visible; minimising or maximising commands are
// not told apart.
void CWnd::ShowWindow(int nCmdShow) {
    if (WidgetFromHwnd(m_hWnd)) {
        WidgetFromHwnd(m_hWnd)->setVisible(nCmdShow != SW_HIDE);
    }
}

void CWnd::EnableWindow(BOOL bEnable) {
    if (WidgetFromHwnd(m_hWnd)) {
        WidgetFromHwnd(m_hWnd)->setEnabled(bEnable != FALSE);
    }
}

void CWnd::SetRedraw(BOOL bRedraw) {
    if (WidgetFromHwnd(m_hWnd)) {
        // Turned on again, Qt schedules the one repaint itself.
        WidgetFromHwnd(m_hWnd)->setUpdatesEnabled(bRedraw != FALSE);
    }
}

void CWnd::UpdateWindow() {
    // Qt paints every widget due in one pass at the end of the event loop's
    // turn; a list painted ahead of it would gain nothing there.
}

// Qt also reports a widget as disabled while one of its parents is, even if EnableWindow was never
// called on it.
BOOL CWnd::IsWindowEnabled() const {
    return WidgetFromHwnd(m_hWnd) && WidgetFromHwnd(m_hWnd)->isEnabled();
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SETICON: {
        // A reference, so the store below replaces the member itself; the old handle is read first
        // because the sender gets it back.
        HICON& hSlot = wParam == ICON_BIG ? m_hBigIcon : m_hSmallIcon;
        HICON hPrevious = hSlot;
        hSlot = reinterpret_cast<HICON>(lParam);
        // Qt has one icon per window and picks the size it needs from it.
        if (WidgetFromHwnd(m_hWnd) && (m_hBigIcon || m_hSmallIcon)) {
            // The big icon wins whenever there is one. Clearing it while a small one is held shows
            // the small one. Either stored handle may be read here, so both must stay valid while
            // they are set.
            HICON hShown = m_hBigIcon ? m_hBigIcon : m_hSmallIcon;
            WidgetFromHwnd(m_hWnd)->window()->setWindowIcon(hShown->icon);
        }
        return reinterpret_cast<LRESULT>(hPrevious);
    }
    case WM_ICONERASEBKGND:
        // wParam carries the address of a CPaintDC, not a device handle; 0 skips the erasing but
        // still answers 1.
        if (wParam != 0) {
            reinterpret_cast<CPaintDC*>(wParam)->EraseBackground();
        }
        return 1;
    default:
        return 0;
    }
}
