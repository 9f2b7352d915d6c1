// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// walk_pictures: the README's pictures of a long Enumerate, taken on the
// display Qt is given (scripts/dialog-screenshots.sh runs it on Xvfb).
//
//   walk_pictures DIR OUT_DIR
//
// It opens the real dialog, slows the walk through the listing's fault hook
// (each directory takes 300 ms to open), enumerates DIR recursively with full
// paths, and saves OUT_DIR/walking.png once the first rows and the running
// count show; then presses Escape and saves OUT_DIR/stopped.png once the walk
// has stopped.
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "app/framework/qt/list_view.h"
#include "app/framework/qt/qt_window.h"
#include "app/zendrel_dlg.h"
#include "engine/dir_search.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: walk_pictures DIR OUT_DIR\n");
        return 2;
    }
    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    CDirSearch::SetFaultHookForTesting([](const std::u16string&, long entry) {
        if (entry == -1) {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
        return false;
    });

    CZendrelDlg dlg;
    if (!dlg.Create()) {
        return 1;
    }
    QWidget* pWindow = WidgetFromHwnd(dlg.GetSafeHwnd());
    QApplication::setActiveWindow(pWindow);
    if (!QTest::qWaitForWindowExposed(pWindow)) {
        return 1;
    }
    auto control = [&dlg](int nId) { return WidgetFromHwnd(dlg.GetDlgItem(nId)->GetSafeHwnd()); };
    auto* pStatus = static_cast<QLabel*>(control(IDC_STATUS));
    auto* pView = static_cast<CListView*>(control(IDC_FILE_LIST));
    static_cast<QLineEdit*>(control(IDC_DIRECTORY))->setText(QString::fromLocal8Bit(argv[1]));
    for (const int nId : {IDC_RECURSIVE, IDC_FULL_PATH, IDC_ENUMERATE}) {
        QTest::mouseClick(static_cast<QAbstractButton*>(control(nId)), Qt::LeftButton);
    }
    const auto save = [&](const char* pszName) {
        const QString path =
            QString::fromLocal8Bit(argv[2]) + QStringLiteral("/") + QString::fromLatin1(pszName);
        if (!pWindow->grab().save(path)) {
            std::fprintf(stderr, "walk_pictures: cannot save %s\n", path.toLocal8Bit().data());
            return false;
        }
        std::printf("saved %s\n", path.toLocal8Bit().data());
        return true;
    };

    // The count beside the first rows, as a user sees them while it runs.
    const bool bListing = QTest::qWaitFor(
        [&] {
            const int nRows = pView->model()->rowCount();
            return nRows >= 4 &&
                   pStatus->text() == QStringLiteral("Listing... %1 files so far.").arg(nRows);
        },
        10000);
    if (!bListing || !save("walking.png")) {
        return 1;
    }
    QTest::keyClick(pView, Qt::Key_Escape);
    if (!QTest::qWaitFor([&] { return control(IDC_ENUMERATE)->isEnabled(); }, 10000)) {
        return 1;
    }
    QTest::qWait(200);
    return save("stopped.png") ? 0 : 1;
}
