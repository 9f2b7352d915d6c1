// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// list_bench: the list's actions on many rows through the real dialog,
// offscreen, each timed from the input to the list repainted.
//
//   list_bench ROWS [ACTION,...]
//
// It opens Zendrel's dialog on the offscreen platform, fills its list with
// ROWS full paths and gives the list the focus, then times each action as a
// user takes it, with QTest's keys and clicks, up to the list repainted: the
// same actions as bench/win32/list_bench_win32.cpp. One line per action on
// stdout: "action seconds selected-rows"; with a list of actions, only those
// are timed.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <QApplication>
#include <QClipboard>
#include <QItemSelectionModel>
#include <QTest>

#include "app/framework/qt/list_view.h"
#include "app/framework/qt/qt_window.h"
#include "app/zendrel_dlg.h"
#include "bench/dialog_result.h"
#include "bench/offscreen_dialog.h"

namespace {

// The actions to time, from the command line: all when empty.
std::string g_strOnly;

// Runs prepare untimed, then times action up to the list repainted.
template <class Prepare, class Action>
void Time(CListView* pView, const char* pszName, Prepare prepare, Action action) {
    if (!g_strOnly.empty() &&
        ("," + g_strOnly + ",").find(std::string(",") + pszName + ",") == std::string::npos) {
        return;
    }
    prepare();
    QCoreApplication::processEvents();
    pView->viewport()->repaint();
    const auto start = std::chrono::steady_clock::now();
    action();
    QCoreApplication::processEvents();
    pView->viewport()->repaint();
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    std::printf("%s %.4f %lld\n", pszName, elapsed.count(),
                static_cast<long long>(pView->selectionModel()->selectedRows().size()));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: list_bench ROWS [ACTION,...]\n");
        return 2;
    }
    if (argc == 3) {
        g_strOnly = argv[2];
    }
    const long nRows = std::strtol(argv[1], nullptr, 10);
    UseOffscreenPlatform();
    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    std::string sErrorBox;
    CatchErrorBoxes(sErrorBox);

    CZendrelDlg dlg;
    if (!ShowDialog(dlg, "list_bench")) {
        return 1;
    }
    for (long n = 0; n < nRows; ++n) {
        const std::string path =
            "/tree/d" + std::to_string(n / 10) + "/file" + std::to_string(n) + ".txt";
        const std::u16string text(path.begin(), path.end());
        dlg.m_listCtrl.InsertItem(static_cast<int>(n), std::u16string_view(text));
    }
    auto* pView =
        static_cast<CListView*>(WidgetFromHwnd(dlg.GetDlgItem(IDC_FILE_LIST)->GetSafeHwnd()));
    pView->setFocus();
    QCoreApplication::processEvents();

    // A click on a row, scrolled into view first.
    const auto click = [&](int nRow, Qt::KeyboardModifiers modifiers = {}) {
        const QModelIndex index = pView->model()->index(nRow, 0);
        pView->scrollTo(index);
        const QRect rect = pView->visualRect(index);
        QTest::mouseClick(pView->viewport(), Qt::LeftButton, modifiers, rect.center());
    };
    const auto key = [&](Qt::Key k, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(pView, k, modifiers);
    };
    const auto selectOne = [&] { click(0); };
    const auto selectAll = [&] {
        click(0);
        key(Qt::Key_A, Qt::ControlModifier);
    };
    // Rows 0 to the last selected from row 0, the focus on the last.
    const auto selectToEnd = [&] {
        click(0);
        key(Qt::Key_End, Qt::ShiftModifier);
    };
    const int nLast = static_cast<int>(nRows) - 1;
    Time(pView, "ctrl+a", selectOne, [&] { key(Qt::Key_A, Qt::ControlModifier); });
    Time(pView, "click-clears", selectAll, [&] { click(1); });
    Time(pView, "ctrl+c", selectAll, [&] { key(Qt::Key_C, Qt::ControlModifier); });
    // Rows 0 to half the list, by a Shift+click there.
    Time(
        pView, "copy-half",
        [&] {
            click(0);
            click(nLast / 2, Qt::ShiftModifier);
        },
        [&] { key(Qt::Key_C, Qt::ControlModifier); });
    // Every row but row 1, in two runs.
    Time(
        pView, "copy-all-but-one",
        [&] {
            selectAll();
            click(1, Qt::ControlModifier);
        },
        [&] { key(Qt::Key_C, Qt::ControlModifier); });
    Time(pView, "down", selectOne, [&] { key(Qt::Key_Down); });
    Time(pView, "end", selectOne, [&] { key(Qt::Key_End); });
    Time(
        pView, "home", [&] { key(Qt::Key_End); }, [&] { key(Qt::Key_Home); });
    Time(pView, "pgdn", selectOne, [&] { key(Qt::Key_PageDown); });
    Time(pView, "shift+end", selectOne, [&] { key(Qt::Key_End, Qt::ShiftModifier); });
    Time(
        pView, "shift+home",
        [&] {
            selectOne();
            key(Qt::Key_End);
        },
        [&] { key(Qt::Key_Home, Qt::ShiftModifier); });
    // From the middle row: a long run that is not every row.
    Time(
        pView, "shift+end-from-middle", [&] { click(nLast / 2); },
        [&] { key(Qt::Key_End, Qt::ShiftModifier); });
    Time(pView, "shift+down", selectOne, [&] { key(Qt::Key_Down, Qt::ShiftModifier); });
    Time(pView, "shift+pgdn", selectOne, [&] { key(Qt::Key_PageDown, Qt::ShiftModifier); });
    // A page off the end of a selection of every row.
    Time(pView, "shift+pgup", selectToEnd, [&] { key(Qt::Key_PageUp, Qt::ShiftModifier); });
    Time(pView, "ctrl+shift+end", selectOne,
         [&] { key(Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier); });
    Time(pView, "shift+click-far", selectOne, [&] { click(nLast, Qt::ShiftModifier); });
    // What the copy left on the clipboard, to tell a copy from a key that did nothing.
    std::printf("selected %lld, copied %lld bytes\n",
                static_cast<long long>(pView->selectionModel()->selectedRows().size()),
                static_cast<long long>(QGuiApplication::clipboard()->text().toUtf8().size()));
    return 0;
}
