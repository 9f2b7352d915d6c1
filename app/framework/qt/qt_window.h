// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// The framework's window handles and the Qt widgets they stand for.
#pragma once

#include <QWidget>

#include "app/framework/afx_types.h"

// An HWND is the widget's address, so the trip is exact both ways and a
// null handle is a null widget:
//
//   WidgetFromHwnd(HwndFromWidget(pWidget)) == pWidget
inline QWidget* WidgetFromHwnd(HWND hWnd) {
    return reinterpret_cast<QWidget*>(hWnd);
}
inline HWND HwndFromWidget(QWidget* pWidget) {
    return reinterpret_cast<HWND>(pWidget);
}
