// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
#include "app/framework/wait_cursor.h"

#include <QApplication>
#include <QCursor>

#include "app/framework/wnd.h"

CWaitCursor::CWaitCursor() {
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

CWaitCursor::~CWaitCursor() {
    QApplication::restoreOverrideCursor();
}

// The application's cursor rather than the window's: the window's would give
// way to a control's own, the I-beam of an edit field.
CBusyCursor::CBusyCursor(CWnd& window) : m_hWnd(window.GetSafeHwnd()) {
    if (m_hWnd != nullptr) {
        QApplication::setOverrideCursor(QCursor(Qt::BusyCursor));
    }
}

CBusyCursor::~CBusyCursor() {
    if (m_hWnd != nullptr) {
        QApplication::restoreOverrideCursor();
    }
}
