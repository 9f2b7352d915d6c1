// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
#include "app/framework/win_app.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>

#include "app/framework/qt/qt_text.h"
#include "app/framework/toolkit.h"

// Starts the Qt application and supplies the executable's name and the modal message box.
// AfxWinMain builds the QApplication first, because the name lookup and any box shown while
// RunApplication runs depend on it.
CString ExecutableBaseName() {
    // completeBaseName keeps inner dots: "zendrel.exe" -> "zendrel".
    return CStringFromQString(
        QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName());
}

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* /*pInit*/) {
    return TRUE;
}

int AfxWinMain(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationVersion(QStringLiteral(ZENDREL_VERSION));
    return RunApplication([] { QApplication::exec(); });
}

// Blocks in box.exec() until the user closes the box. Other flags than MB_ICONERROR change neither
// the icon nor the single OK button.
void ShowMessageBox(const CString& caption, const CString& text, UINT nType) {
    const QMessageBox::Icon icon =
        (nType & MB_ICONERROR) != 0 ? QMessageBox::Critical : QMessageBox::NoIcon;
    QMessageBox box(icon, QStringFromCString(caption), QStringFromCString(text), QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
}
