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
// one line on stdout, and are appended to LOG when it is given (hyperfine
// discards the output of the runs it times):
//
//   seconds=2.104 rows=1000000 status="Found 1000000 files." peak_kb=401234 before_kb=40123
//
// before_kb is the peak before the click: Qt and the dialog alone. The exit
// status is 1 when the view does not show every row of the list, when the
// status line does not count them, or when the handler raised an error box.
#include <chrono>
#include <cstdio>
#include <string>
#include <sys/resource.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "app/framework/qt/list_view.h"
#include "app/framework/qt/qt_text.h"
#include "app/framework/qt/qt_window.h"
#include "app/framework/win_app.h"
#include "app/zendrel_dlg.h"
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
    std::string errorBox;
    SetMessageBoxHookForTesting([&errorBox](const CString&, const CString& text) {
        errorBox = FsBytesFromUtf16(text.Std());
    });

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
    const long before = PeakKilobytes();

    auto* pView = static_cast<CListView*>(control(IDC_FILE_LIST));
    const auto start = std::chrono::steady_clock::now();
    QTest::mouseClick(static_cast<QAbstractButton*>(control(IDC_ENUMERATE)), Qt::LeftButton);
    QCoreApplication::processEvents();
    pView->viewport()->repaint();
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;

    // The rows the view shows, not only those the list holds.
    const int rows = pView->model()->rowCount();
    const std::string status =
        FsBytesFromUtf16(Utf16FromQString(static_cast<QLabel*>(control(IDC_STATUS))->text()));
    char line[512];
    std::snprintf(line, sizeof line,
                  "seconds=%.3f rows=%d status=\"%s\" peak_kb=%ld before_kb=%ld\n", elapsed.count(),
                  rows, status.c_str(), PeakKilobytes(), before);
    std::fputs(line, stdout);
    if (argc == 3) {
        if (std::FILE* log = std::fopen(argv[2], "a")) {
            std::fputs(line, log);
            std::fclose(log);
        }
    }
    if (!errorBox.empty()) {
        std::fprintf(stderr, "dialog_bench: error box: %s\n", errorBox.c_str());
        return 1;
    }
    if (rows != dlg.m_listCtrl.GetItemCount()) {
        std::fprintf(stderr, "dialog_bench: the view shows %d of the list's %d rows\n", rows,
                     dlg.m_listCtrl.GetItemCount());
        return 1;
    }
    if (status != "Found " + std::to_string(rows) + " files.") {
        std::fprintf(stderr, "dialog_bench: the status line does not count the %d rows\n", rows);
        return 1;
    }
    return 0;
}
