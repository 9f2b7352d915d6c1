// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// Where a dialog lands: the work-area rule on its own, then real dialogs on
// a screen smaller than they are (this program runs on a 320x200 offscreen
// screen, see small_screen.json).
#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QWidget>

#include "app/framework/dialog.h"
#include "app/framework/qt/qt_window.h"
#include "app/framework/window_place.h"

namespace {

// Checks the placement rule as plain arithmetic on rectangles, then through real dialogs whose
// frames are measured after Create. Both hold to the same order of preference: the window stays at
// its offset from the work area's corner if it fits, moves back if it crosses the right or bottom
// edge, and if it is too big keeps its top edge and its right edge in view.
TEST(PlaceWindowTest, KeepsTheCaptionAndTheCloseBoxInTheWorkArea) {
    struct Row {
        const char* name;
        CRect work;
        int cx, cy, x, y;
        CRect placed;
    };
    // For the large offset, 1280 - 700 = 580 and 1024 - 520 = 504 replace 900 and 800. The same
    // subtraction gives 640 - 700 = -60 for the too wide window, which is kept, but 512 - 520 = -8
    // for the too tall one, where the top is held at 24 instead.
    const Row rows[] = {
        {"fits at the corner", {0, 0, 1280, 1024}, 700, 520, 0, 0, {0, 0, 700, 520}},
        {"below a panel", {0, 24, 1280, 1024}, 700, 520, 0, 0, {0, 24, 700, 544}},
        {"beside a panel on the left", {48, 0, 1280, 1024}, 700, 520, 0, 0, {48, 0, 748, 520}},
        {"an offset that would cross the edges moves back just enough",
         {0, 0, 1280, 1024},
         700,
         520,
         900,
         800,
         {580, 504, 1280, 1024}},
        {"wider than the screen: the close box stays",
         {0, 0, 640, 512},
         700,
         500,
         0,
         0,
         {-60, 0, 640, 500}},
        {"taller than the screen: the caption stays",
         {0, 24, 640, 512},
         600,
         520,
         0,
         0,
         {0, 24, 600, 544}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const CRect placed = PlaceWindow(row.work, row.cx, row.cy, row.x, row.y);
        EXPECT_EQ(placed.left, row.placed.left);
        EXPECT_EQ(placed.top, row.placed.top);
        EXPECT_EQ(placed.right, row.placed.right);
        EXPECT_EQ(placed.bottom, row.placed.bottom);
    }
}

constexpr DialogItemTemplate kItems[] = {
    {IDC_STATIC, ControlKind::Label, u"Label", 4, 4, 40, 10, WS_CHILD | WS_GROUP, 0},
};

class CSizedDlg : public CDialog {
public:
    // Base classes are initialized before members, so m_template has no values yet when CDialog's
    // constructor receives it; that constructor must not read them.
    CSizedDlg(int cx, int cy)
        : CDialog(m_template),
          m_template{902, u"Placed",       0, 0,     cx, cy, WS_POPUP | WS_CAPTION | WS_SYSMENU,
                     0,   u"MS Shell Dlg", 8, kItems} {}

private:
    DialogTemplate m_template;
};

TEST(DialogPlacementTest, ADialogGoesToTheScreensCornerAndABigOneKeepsItsCloseBox) {
    const QRect work = QApplication::primaryScreen()->availableGeometry();
    // On a larger screen the second dialog might fit, and the branch for the close box would never
    // run.
    ASSERT_EQ(work, QRect(0, 0, 320, 200)) << "runs on the small screen";
    struct Row {
        const char* name;
        int cx, cy;
    };
    const Row rows[] = {{"small", 60, 40}, {"bigger than the screen", 395, 281}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CSizedDlg dlg(row.cx, row.cy);
        ASSERT_TRUE(dlg.Create());
        const QRect frame = WidgetFromHwnd(dlg.GetSafeHwnd())->frameGeometry();
        EXPECT_EQ(frame.top(), work.top()) << "the caption is on the screen";
        if (frame.width() <= work.width()) {
            EXPECT_EQ(frame.topLeft(), work.topLeft());
        } else {
            EXPECT_EQ(frame.right(), work.right()) << "the close box is on the screen";
            EXPECT_LT(frame.left(), work.left());
        }
    }
}

} // namespace
