// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
#include "bench/offscreen_dialog.h"

#include <cstdio>

#include <QApplication>
#include <QTest>

#include "app/framework/qt/qt_window.h"
#include "app/zendrel_dlg.h"

void UseOffscreenPlatform() {
    // An empty value counts as unset here, so QT_QPA_PLATFORM="" also becomes offscreen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
}

bool ShowDialog(CZendrelDlg& dlg, const char* pszTool) {
    if (!dlg.Create()) {
        std::fprintf(stderr, "%s: the dialog could not be shown\n", pszTool);
        return false;
    }
    // The window handle is looked up only once Create has succeeded.
    QWidget* pWindow = WidgetFromHwnd(dlg.GetSafeHwnd());
    QApplication::setActiveWindow(pWindow);
    // Runs the event loop until the window is exposed or Qt's default timeout passes; on false,
    // dlg stays created.
    if (!QTest::qWaitForWindowExposed(pWindow)) {
        std::fprintf(stderr, "%s: the dialog never showed\n", pszTool);
        return false;
    }
    return true;
}
