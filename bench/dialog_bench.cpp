// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// dialog_bench: one Enumerate through the real dialog, offscreen, timed from
// the click to the rows shown.
//
//   dialog_bench DIR [LOG]
//
// It opens Zendrel's dialog on the offscreen platform, types DIR into
// "Working directory:", ticks "Include subdirectories" and "Enumerate with
// full path", and clicks "&Enumerate" with QTest. The walk runs on a thread of
// its own; the event loop runs until the dialog takes input again, the list
// painted when its first rows arrive and at the end. The times from the click
// to the first row shown and to the end, the longest wait of another thread
// for the event loop to answer meanwhile, the rows and the process's peak
// resident set come out as bench/dialog_result.h's one line, on stdout and
// appended to LOG when given.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <vector>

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
#include "bench/offscreen_dialog.h"
#include "bench/tool_args.h"
#include "engine/thread_memory.h"
#include "engine/utf.h"

namespace {

const char kUsage[] =
    "usage: dialog_bench DIR [LOG]\n"
    "Opens the dialog offscreen, enumerates DIR recursively with full paths, and\n"
    "prints the click-to-shown time, the rows, the status line and the peak memory\n"
    "(appended to LOG too when given). Exits 1 when the status does not count the\n"
    "rows or an error box came up.\n";

// Another thread asks the event loop for an answer every 20 ms, as a window
// manager's ping does, and keeps the longest wait.
class CAnswerProbe {
public:
    CAnswerProbe()
        : m_thread([this] {
              while (m_bRun) {
                  m_bAnswered = false;
                  const auto start = std::chrono::steady_clock::now();
                  QMetaObject::invokeMethod(
                      &m_receiver, [this] { m_bAnswered = true; }, Qt::QueuedConnection);
                  while (!m_bAnswered && m_bRun) {
                      std::this_thread::sleep_for(std::chrono::microseconds(200));
                  }
                  if (m_bAnswered) {
                      const std::chrono::duration<double> waited =
                          std::chrono::steady_clock::now() - start;
                      m_dMax = std::max(m_dMax.load(), waited.count());
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(20));
              }
          }) {}
    // The longest wait; the thread has ended.
    double Stop() {
        m_bRun = false;
        m_thread.join();
        return m_dMax;
    }

private:
    QObject m_receiver;
    std::atomic<bool> m_bRun = true;
    std::atomic<bool> m_bAnswered = false;
    std::atomic<double> m_dMax = 0;
    std::thread m_thread;
};

long PeakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> operands;
    if (const int status = ReadToolArguments(argc, argv, kUsage, {}, 1, 2, operands); status >= 0) {
        return status;
    }
    // The allocator policy the program sets in CZendrelApp::InitInstance.
    BoundThreadArenas();
    UseOffscreenPlatform();
    // Qt is given the program's name alone: the arguments are the tool's.
    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    EnumerateResult result;
    CatchErrorBoxes(result.sErrorBox);

    CZendrelDlg dlg;
    if (!ShowDialog(dlg, "dialog_bench")) {
        return 1;
    }
    auto control = [&dlg](int nId) { return WidgetFromHwnd(dlg.GetDlgItem(nId)->GetSafeHwnd()); };
    auto* pDirectory = static_cast<QLineEdit*>(control(IDC_DIRECTORY));
    pDirectory->clear();
    QTest::keyClicks(pDirectory, QString::fromUtf8(operands[0]));
    QTest::mouseClick(static_cast<QAbstractButton*>(control(IDC_RECURSIVE)), Qt::LeftButton);
    QTest::mouseClick(static_cast<QAbstractButton*>(control(IDC_FULL_PATH)), Qt::LeftButton);
    QCoreApplication::processEvents();
    result.nBeforeKb = PeakKilobytes();

    auto* pView = static_cast<CListView*>(control(IDC_FILE_LIST));
    QWidget* pEnumerate = control(IDC_ENUMERATE);
    const auto start = std::chrono::steady_clock::now();
    const auto since = [start] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    QTest::mouseClick(static_cast<QAbstractButton*>(pEnumerate), Qt::LeftButton);
    CAnswerProbe probe;
    bool bFirstShown = false;
    while (!pEnumerate->isEnabled()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (!bFirstShown && pView->model()->rowCount() > 0) {
            pView->viewport()->repaint();
            result.dFirstSeconds = since();
            bFirstShown = true;
        }
    }
    QCoreApplication::processEvents();
    pView->viewport()->repaint();
    result.dSeconds = since();
    result.dAnswerMaxSeconds = probe.Stop();
    // The rows the view shows, not only those the list holds.
    result.nRowsShown = pView->model()->rowCount();
    result.nRowsListed = dlg.m_listCtrl.GetItemCount();
    result.sStatus =
        FsBytesFromUtf16(Utf16FromQString(static_cast<QLabel*>(control(IDC_STATUS))->text()));
    result.nPeakKb = PeakKilobytes();
    std::FILE* pLog = operands.size() == 2 ? std::fopen(operands[1].c_str(), "a") : nullptr;
    const int nStatus = ReportEnumerate("dialog_bench", result, pLog);
    if (pLog != nullptr) {
        std::fclose(pLog);
    }
    return nStatus;
}
