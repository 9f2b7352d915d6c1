// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// self_test_bench: one self-test through the real dialog, offscreen, timed
// from the click to the rows shown.
//
//   cd DIR/run && self_test_bench      # reads DIR/Zendrel/test.txt
//
// It opens Zendrel's dialog on the offscreen platform and clicks "&Test
// Compare", which reads ../Zendrel/test.txt from the current directory as the
// dialog always does, then paints the list. One line on stdout: "self-test
// SECONDS rows N peak KB", the peak being the process's resident set.
// bench/win32/self_test_bench_win32.cpp is its twin.
#include <chrono>
#include <cstdio>
#include <sys/resource.h>

#include <QAbstractButton>
#include <QApplication>
#include <QTest>

#include "app/framework/qt/list_view.h"
#include "app/framework/qt/qt_window.h"
#include "app/zendrel_dlg.h"
#include "bench/dialog_result.h"
#include "bench/offscreen_dialog.h"

int main(int argc, char** argv) {
    if (argc != 1) {
        std::fprintf(stderr, "usage: self_test_bench\n");
        return 2;
    }
    UseOffscreenPlatform();
    QApplication application(argc, argv);
    std::string sErrorBox;
    CatchErrorBoxes(sErrorBox);

    CZendrelDlg dlg;
    if (!ShowDialog(dlg, "self_test_bench")) {
        return 1;
    }
    auto control = [&dlg](int nId) { return WidgetFromHwnd(dlg.GetDlgItem(nId)->GetSafeHwnd()); };
    auto* pView = static_cast<CListView*>(control(IDC_FILE_LIST));
    const auto start = std::chrono::steady_clock::now();
    QTest::mouseClick(static_cast<QAbstractButton*>(control(IDC_TEST_COMPARE)), Qt::LeftButton);
    QCoreApplication::processEvents();
    pView->viewport()->repaint();
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("self-test %.3f rows %d peak %ld KB\n", elapsed.count(),
                dlg.m_listCtrl.GetItemCount(), usage.ru_maxrss);
    if (!sErrorBox.empty()) {
        std::fprintf(stderr, "self_test_bench: %s\n", sErrorBox.c_str());
        return 1;
    }
    return 0;
}
