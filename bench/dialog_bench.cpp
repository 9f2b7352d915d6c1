// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// dialog_bench: one Enumerate through the real dialog, offscreen, timed from
// the click to the rows shown.
//
//   dialog_bench DIR [LOG]
//
// It opens Zendrel's dialog on the offscreen platform, types DIR into
// "Working directory:", ticks "Include subdirectories" and "Enumerate with
// full path", and clicks "&Enumerate" with QTest. The handler runs to its end
// inside the click; the events it left behind (the rows reaching the view)
// are then processed once and the list is painted. The time from the click
// to that point, the rows and the process's peak resident set come out as
// bench/dialog_result.h's one line, on stdout and appended to LOG when given.
#include <chrono>
#include <cstdio>
#include <sys/resource.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "app/framework/qt/list_view.h"
#include "app/framework/qt/qt_text.h"
#include "app/framework/qt/qt_window.h"
#include "app/zendrel_dlg.h"
#include "bench/dialog_result.h"
#include "engine/utf.h"

namespace {

long PeakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: dialog_bench DIR [LOG]\n");
        return 2;
    }
    EnumerateResult result;
    CatchErrorBoxes(result.sErrorBox);

    CZendrelDlg dlg;
    if (!dlg.Create()) {
        std::fprintf(stderr, "dialog_bench: the dialog could not be shown\n");
        return 1;
    }
    QWidget* pWindow = WidgetFromHwnd(dlg.GetSafeHwnd());
    QApplication::setActiveWindow(pWindow);
    if (!QTest::qWaitForWindowExposed(pWindow)) {
        std::fprintf(stderr, "dialog_bench: the dialog never showed\n");
        return 1;
    }
    auto control = [&dlg](int nId) { return WidgetFromHwnd(dlg.GetDlgItem(nId)->GetSafeHwnd()); };
    auto* pDirectory = static_cast<QLineEdit*>(control(IDC_DIRECTORY));
    pDirectory->clear();
    QTest::keyClicks(pDirectory, QString::fromUtf8(argv[1]));
    QTest::mouseClick(static_cast<QAbstractButton*>(control(IDC_RECURSIVE)), Qt::LeftButton);
    QTest::mouseClick(static_cast<QAbstractButton*>(control(IDC_FULL_PATH)), Qt::LeftButton);
    QCoreApplication::processEvents();
    result.nBeforeKb = PeakKilobytes();

    auto* pView = static_cast<CListView*>(control(IDC_FILE_LIST));
    const auto start = std::chrono::steady_clock::now();
    QTest::mouseClick(static_cast<QAbstractButton*>(control(IDC_ENUMERATE)), Qt::LeftButton);
    QCoreApplication::processEvents();
    pView->viewport()->repaint();
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;

    result.dSeconds = elapsed.count();
    // The rows the view shows, not only those the list holds.
    result.nRowsShown = pView->model()->rowCount();
    result.nRowsListed = dlg.m_listCtrl.GetItemCount();
    result.sStatus =
        FsBytesFromUtf16(Utf16FromQString(static_cast<QLabel*>(control(IDC_STATUS))->text()));
    result.nPeakKb = PeakKilobytes();
    std::FILE* pLog = argc == 3 ? std::fopen(argv[2], "a") : nullptr;
    const int nStatus = ReportEnumerate("dialog_bench", result, pLog);
    if (pLog != nullptr) {
        std::fclose(pLog);
    }
    return nStatus;
}
