/*
 * Backs CWnd's calls with a Qt widget, m_pWidget. The text calls find the widget's kind with
 * qobject_cast, which gives null for a null pointer too, so a CWnd without a widget falls through
 * to the empty result. Icons take a longer way: SetIcon packs the handle into a message, and
 * SendMessage passes it to the virtual WindowProc, which keeps the handles and updates the window.
 */
#include "app/framework/wnd.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include "app/framework/gdi.h"
#include "app/framework/icon_resource.h"
#include "app/framework/qt_text.h"

int CWnd::GetDlgCtrlID() const {
    // A widget without this property yields an invalid QVariant, which toInt turns into 0, the
    // same answer as for no widget.
    return m_pWidget ? m_pWidget->property("zendrelCtrlId").toInt() : 0;
}

void CWnd::SetWindowText(const CString& text) {
    const QString qtext = QStringFromCString(text);
    if (auto* pEdit = qobject_cast<QLineEdit*>(m_pWidget)) {
        pEdit->setText(qtext);
    } else if (auto* pButton = qobject_cast<QAbstractButton*>(m_pWidget)) {
        pButton->setText(qtext);
    } else if (auto* pLabel = qobject_cast<QLabel*>(m_pWidget)) {
        pLabel->setText(qtext);
    } else if (m_pWidget && m_pWidget->isWindow()) {
        m_pWidget->setWindowTitle(qtext);
    }
}

CString CWnd::GetWindowText() const {
    if (auto* pEdit = qobject_cast<QLineEdit*>(m_pWidget)) {
        return CStringFromQString(pEdit->text());
    }
    if (auto* pButton = qobject_cast<QAbstractButton*>(m_pWidget)) {
        return CStringFromQString(pButton->text());
    }
    if (auto* pLabel = qobject_cast<QLabel*>(m_pWidget)) {
        return CStringFromQString(pLabel->text());
    }
    if (m_pWidget && m_pWidget->isWindow()) {
        return CStringFromQString(m_pWidget->windowTitle());
    }
    return CString();
}

void CWnd::GetClientRect(LPRECT pRect) const {
    *pRect = RECT{};
    if (m_pWidget) {
        pRect->right = m_pWidget->width();
        pRect->bottom = m_pWidget->height();
    }
}

BOOL CWnd::IsIconic() const {
    // window() is the top-level ancestor, so a control reports whether the dialog around it is
    // minimized.
    return m_pWidget && m_pWidget->window()->isMinimized();
}

void CWnd::SetFocus() {
    if (m_pWidget) {
        m_pWidget->setFocus(Qt::OtherFocusReason);
    }
}

HICON CWnd::SetIcon(HICON hIcon, BOOL bBigIcon) {
    return reinterpret_cast<HICON>(
        SendMessage(WM_SETICON, bBigIcon ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(hIcon)));
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return WindowProc(message, wParam, lParam);
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SETICON: {
        // Any wParam other than ICON_BIG selects the small slot.
        HICON& hSlot = wParam == ICON_BIG ? m_hBigIcon : m_hSmallIcon;
        HICON hPrevious = hSlot;
        hSlot = reinterpret_cast<HICON>(lParam);
        // Qt has one icon per window and picks the size it needs from it.
        if (m_pWidget && (m_hBigIcon || m_hSmallIcon)) {
            // The big icon wins: with both set, a new small one is stored but not shown until the
            // big slot is cleared.
            HICON hShown = m_hBigIcon ? m_hBigIcon : m_hSmallIcon;
            m_pWidget->window()->setWindowIcon(hShown->icon);
        }
        return reinterpret_cast<LRESULT>(hPrevious);
    }
    case WM_ICONERASEBKGND:
        if (wParam != 0) {
            reinterpret_cast<CPaintDC*>(wParam)->EraseBackground();
        }
        return 1;
    default:
        return 0;
    }
}
