// One Enumerate through the real dialog, offscreen: from the click on
// "&Enumerate" to the rows painted and the status line set.
//   dialog_bench DIR      (recursive, full paths, no patterns)
// Prints the click-to-shown time and the row count on stderr, so that
// hyperfine and GNU time can take the whole process as it is.
#include <chrono>
#include <cstdio>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>

#include "app/framework/list_view.h"
#include "app/zendrel_dlg.h"
#include "engine/utf.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: dialog_bench DIR\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    CZendrelDlg dlg;
    dlg.Create();
    dlg.SetDlgItemText(IDC_DIRECTORY, CString(Utf16FromFsBytes(argv[1])));
    dlg.CheckDlgButton(IDC_RECURSIVE, BST_CHECKED);
    dlg.CheckDlgButton(IDC_FULL_PATH, BST_CHECKED);
    QApplication::processEvents();

    auto* pButton = static_cast<QAbstractButton*>(dlg.GetDlgItem(IDC_ENUMERATE)->GetSafeHwnd());
    auto* pView = static_cast<CListView*>(dlg.GetDlgItem(IDC_FILE_LIST)->GetSafeHwnd());
    const auto start = std::chrono::steady_clock::now();
    pButton->click();
    // What the user would see next: pending events handled, the list painted.
    QApplication::processEvents();
    pView->viewport()->repaint();
    const auto stop = std::chrono::steady_clock::now();

    const QString status = static_cast<QLabel*>(dlg.GetDlgItem(IDC_STATUS)->GetSafeHwnd())->text();
    std::fprintf(stderr, "%s %d rows shown; click to shown %.3f s\n", qPrintable(status),
                 pView->model()->rowCount(), std::chrono::duration<double>(stop - start).count());
    return pView->model()->rowCount() == dlg.m_listCtrl.GetItemCount() ? 0 : 1;
}
