// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// The dialog's keyboard on a template with two groups: which control takes
// a key, where the arrow keys move the focus, and how the dialog ends.
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <vector>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include "app/framework/dialog.h"
#include "app/framework/list_ctrl.h"
#include "app/framework/qt/qt_window.h"

namespace {

// The ids must differ from 0, which the rows below use for "none".
constexpr int kEdit = 300;
constexpr int kCheckA = 301;
constexpr int kCheckB = 302;
constexpr int kRadio1 = 303;
constexpr int kRadio2 = 304;
constexpr int kGo = 305;
constexpr int kList = 306;

// Only the labels carry WS_GROUP, so each label starts a group that runs up to the next label. The
// arrow keys stay within these bounds.
constexpr DWORD kLabel = WS_CHILD | WS_GROUP;
constexpr DWORD kCheck = WS_CHILD | BS_AUTOCHECKBOX | WS_TABSTOP;
// Without WS_TABSTOP on purpose: the Tab test relies on the template giving neither radio button a
// stop of its own.
constexpr DWORD kRadio = WS_CHILD | BS_AUTORADIOBUTTON;

// Group one: the label, the edit field and two check boxes. Group two: the
// label, two radio buttons, a push button and the list. The status label is
// a group of its own, which ends group two.
constexpr DialogItemTemplate kItems[] = {
    {IDC_STATIC, ControlKind::Label, u"Name:", 4, 4, 40, 10, kLabel, 0},
    {kEdit, ControlKind::Edit, u"", 50, 4, 100, 12, WS_CHILD | WS_BORDER | WS_TABSTOP, 0},
    {kCheckA, ControlKind::CheckBox, u"A", 50, 20, 40, 10, kCheck, 0},
    {kCheckB, ControlKind::CheckBox, u"B", 100, 20, 40, 10, kCheck, 0},
    {IDC_STATIC, ControlKind::Label, u"Choice:", 4, 34, 40, 10, kLabel, 0},
    {kRadio1, ControlKind::RadioButton, u"one", 50, 34, 40, 10, kRadio, 0},
    {kRadio2, ControlKind::RadioButton, u"two", 100, 34, 40, 10, kRadio, 0},
    {kGo, ControlKind::PushButton, u"&Go", 150, 34, 40, 14, WS_CHILD | WS_TABSTOP, 0},
    {kList, ControlKind::ListView, u"", 0, 50, 200, 50,
     WS_CHILD | LVS_REPORT | WS_BORDER | WS_TABSTOP, 0},
    {IDC_STATIC, ControlKind::Label, u"", 0, 104, 200, 10, kLabel, 0},
};

constexpr DialogTemplate kTemplate = {
    901, u"Keys", 0, 0, 200, 116, WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, u"MS Shell Dlg", 8, kItems,
};

// Counts the clicks that arrive through the message map, by control id. The check boxes have no
// entry there, so a click on one leaves no trace in the counts.
class CKeysDlg : public CDialog {
public:
    CKeysDlg() : CDialog(kTemplate) {}

    CListCtrl m_list;
    // A control that was never clicked has no entry at all, so comparing the whole map finds
    // missing, repeated and unexpected clicks in one go.
    std::map<int, int> m_mapClicks;

protected:
    void DoDataExchange(CDataExchange* pDX) override { DDX_Control(pDX, kList, m_list); }
    std::span<const MessageMapEntry> GetMessageMap() const override {
        static const MessageMapEntry s_map[] = {
            MessageMapEntry::Clicked(kGo, &CKeysDlg::OnGo),
            MessageMapEntry::Clicked(kRadio1, &CKeysDlg::OnRadio1),
            MessageMapEntry::Clicked(kRadio2, &CKeysDlg::OnRadio2),
        };
        return s_map;
    }
    void OnGo() { ++m_mapClicks[kGo]; }
    void OnRadio1() { ++m_mapClicks[kRadio1]; }
    void OnRadio2() { ++m_mapClicks[kRadio2]; }
};

// The id must belong to a control of a dialog that has been created, since the result of
// GetDlgItem is used without a check.
QWidget* Widget(CDialog& dlg, int nId) {
    return WidgetFromHwnd(dlg.GetDlgItem(nId)->GetSafeHwnd());
}

// Shows dlg and makes it the active window, as the desktop would.
bool ShowActive(CDialog& dlg) {
    if (!dlg.Create()) {
        return false;
    }
    QWidget* pWindow = WidgetFromHwnd(dlg.GetSafeHwnd());
    // QApplication::focusWidget() answers only for the active window, so the focus checks below
    // would see null if the dialog were merely shown.
    QApplication::setActiveWindow(pWindow);
    // Activation arrives through events, so this runs the event loop until it has happened or the
    // wait times out, which the callers treat as a failed test.
    return QTest::qWaitForWindowActive(pWindow);
}

enum class Ends { No, Ok, Cancel };

TEST(DialogKeysTest, EachKeyActsAsTheFocusedControlsKindHasIt) {
    struct Row {
        const char* name;
        int nFocus;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        // Rows that end the dialog hold 0 here, which is never looked up.
        int nFocusAfter; // where the focus is afterwards (when the dialog goes on)
        int nClicked;    // the control whose click reached the dialog, 0 for none
        int nChecked;    // the radio button checked afterwards, 0 for none
        Ends ends;
    };
    const Row rows[] = {
        {"Enter on a push button presses it", kGo, Qt::Key_Return, {}, kGo, kGo, 0, Ends::No},
        {"keypad Enter too", kGo, Qt::Key_Enter, Qt::KeypadModifier, kGo, kGo, 0, Ends::No},
        {"Enter in an edit field ends by OK", kEdit, Qt::Key_Return, {}, 0, 0, 0, Ends::Ok},
        {"Enter on a check box ends by OK", kCheckA, Qt::Key_Return, {}, 0, 0, 0, Ends::Ok},
        {"Enter on a radio button ends by OK", kRadio1, Qt::Key_Return, {}, 0, 0, 0, Ends::Ok},
        {"Enter in the list ends by OK", kList, Qt::Key_Return, {}, 0, 0, 0, Ends::Ok},
        {"Escape on a push button cancels", kGo, Qt::Key_Escape, {}, 0, 0, 0, Ends::Cancel},
        {"Escape in the list cancels", kList, Qt::Key_Escape, {}, 0, 0, 0, Ends::Cancel},
        {"Up from a button reaches a radio button and checks it",
         kGo,
         Qt::Key_Up,
         {},
         kRadio2,
         kRadio2,
         kRadio2,
         Ends::No},
        {"Left as Up", kRadio2, Qt::Key_Left, {}, kRadio1, kRadio1, kRadio1, Ends::No},
        {"Down from a radio button to the button", kRadio2, Qt::Key_Down, {}, kGo, 0, 0, Ends::No},
        {"Right from the button into the list", kGo, Qt::Key_Right, {}, kList, 0, 0, Ends::No},
        {"Up from the first radio wraps to the list",
         kRadio1,
         Qt::Key_Up,
         {},
         kList,
         0,
         0,
         Ends::No},
        {"Up from a check box, past the label, to the edit field",
         kCheckA,
         Qt::Key_Up,
         {},
         kEdit,
         0,
         0,
         Ends::No},
        {"Down from the last check box wraps to the edit field",
         kCheckB,
         Qt::Key_Down,
         {},
         kEdit,
         0,
         0,
         Ends::No},
        {"the edit field keeps its arrows", kEdit, Qt::Key_Down, {}, kEdit, 0, 0, Ends::No},
        {"the list keeps its arrows", kList, Qt::Key_Down, {}, kList, 0, 0, Ends::No},
        {"Shift changes nothing", kGo, Qt::Key_Up, Qt::ShiftModifier, kRadio2, kRadio2, kRadio2,
         Ends::No},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row gets a new dialog, because a key may end it, move the focus or check a radio
        // button, and the next row expects none of that.
        CKeysDlg dlg;
        ASSERT_TRUE(ShowActive(dlg));
        auto* pWindow = static_cast<QDialog*>(WidgetFromHwnd(dlg.GetSafeHwnd()));
        QWidget* pFocus = Widget(dlg, row.nFocus);
        pFocus->setFocus();
        // Setting the text leaves nothing selected, so a full selection found further down must
        // come from the arrow key that moved the focus.
        static_cast<QLineEdit*>(Widget(dlg, kEdit))->setText("text");

        QTest::keyClick(pFocus, row.key, row.modifiers);

        // Visibility is asked first, as the result code says how the dialog ended only once it
        // has. A hidden dialog with some other result counts as No, the same as one still open.
        const Ends ends = pWindow->isVisible()            ? Ends::No
                          : pWindow->result() == IDOK     ? Ends::Ok
                          : pWindow->result() == IDCANCEL ? Ends::Cancel
                                                          : Ends::No;
        EXPECT_EQ(ends, row.ends);
        if (row.ends == Ends::No) {
            EXPECT_EQ(QApplication::focusWidget(), Widget(dlg, row.nFocusAfter));
        }
        std::map<int, int> clicks;
        // With nClicked at 0 the expected map stays empty, so the row demands that no mapped
        // control was clicked. Otherwise exactly one click on that one control is allowed.
        if (row.nClicked != 0) {
            clicks[row.nClicked] = 1;
        }
        EXPECT_EQ(dlg.m_mapClicks, clicks);
        // Both buttons are looked at, so checking one must also leave the other unchecked. As no
        // id is 0, a row with nChecked at 0 expects both to be unchecked.
        for (const int nRadio : {kRadio1, kRadio2}) {
            EXPECT_EQ(dlg.IsDlgButtonChecked(nRadio) == BST_CHECKED, nRadio == row.nChecked)
                << nRadio;
        }
        // The row that starts in the edit field is left out: its focus never moved there by an
        // arrow, and setText has cleared any selection.
        if (row.nFocusAfter == kEdit && row.nFocus != kEdit) {
            EXPECT_EQ(static_cast<QLineEdit*>(pFocus->window()->focusWidget())->selectedText(),
                      QStringLiteral("text"))
                << "an edit field reached by the arrows has its text selected";
        }
    }
}

TEST(DialogKeysTest, TheArrowsSkipWhatCannotTakeTheFocus) {
    CKeysDlg dlg;
    ASSERT_TRUE(ShowActive(dlg));
    Widget(dlg, kRadio2)->setEnabled(false);
    QWidget* pGo = Widget(dlg, kGo);
    pGo->setFocus();
    // Going up from the push button, the disabled second radio button comes first. The focus must
    // pass it, land on the first one and check that, just as a direct neighbour would be checked.
    QTest::keyClick(pGo, Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), Widget(dlg, kRadio1));
    EXPECT_EQ(dlg.IsDlgButtonChecked(kRadio1), BST_CHECKED);

    // A group whose other controls are all disabled keeps the focus where it is.
    Widget(dlg, kEdit)->setEnabled(false);
    // With the edit field and the second check box disabled and the label unable to take the
    // focus, the search through group one comes back to the check box it started from.
    Widget(dlg, kCheckB)->setEnabled(false);
    QWidget* pCheckA = Widget(dlg, kCheckA);
    pCheckA->setFocus();
    QTest::keyClick(pCheckA, Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), pCheckA);
}

// The template gives the radio buttons no tab stop; the checked one takes
// it, and gives it up once another is checked, however that happens.
TEST(DialogKeysTest, TabStopsAtTheCheckedRadioButtonOnly) {
    struct Row {
        const char* name;
        // Brings the radio buttons into the state under test, on a dialog that is already shown
        // and active.
        std::function<void(CKeysDlg&)> check;
        int nTabStop; // the radio button Tab visits, 0 for none
    };
    const auto click = [](CKeysDlg& dlg, int nId) {
        QTest::mouseClick(Widget(dlg, nId), Qt::LeftButton);
    };
    const Row rows[] = {
        {"none checked, none visited", [](CKeysDlg&) {}, 0},
        {"a click", [&](CKeysDlg& dlg) { click(dlg, kRadio2); }, kRadio2},
        {"a click, then another",
         [&](CKeysDlg& dlg) {
             click(dlg, kRadio2);
             click(dlg, kRadio1);
         },
         kRadio1},
        {"the arrows move the check",
         [&](CKeysDlg& dlg) {
             click(dlg, kRadio1);
             QTest::keyClick(Widget(dlg, kRadio1), Qt::Key_Right);
         },
         kRadio2},
        {"the focus on the other button leaves the stop where it was",
         [&](CKeysDlg& dlg) {
             click(dlg, kRadio1);
             // Moving the focus from code does not check the button, so the stop has to stay with
             // the first one, which is still checked.
             Widget(dlg, kRadio2)->setFocus();
         },
         kRadio1},
        {"the program checks one, then the other",
         [](CKeysDlg& dlg) {
             // Checks from code, with no click or key involved, so the tab stop has to follow the
             // state of the button and not the input that led to it.
             dlg.CheckRadioButton(kRadio1, kRadio2, kRadio1);
             dlg.CheckRadioButton(kRadio1, kRadio2, kRadio2);
         },
         kRadio2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CKeysDlg dlg;
        ASSERT_TRUE(ShowActive(dlg));
        row.check(dlg);
        // Round the dialog from the edit field, each way.
        std::vector<int> forward = {kCheckA, kCheckB, kGo, kList, kEdit};
        if (row.nTabStop != 0) {
            // Position 2 lies between the second check box and the push button, where the radio
            // buttons stand in the template. With kRadio2 the round is A, B, radio 2, Go, list,
            // edit field.
            forward.insert(forward.begin() + 2, row.nTabStop);
        }
        // The last entry of forward is the edit field, where the round begins, so the reversed
        // copy skips it and it is added again as the final stop. Without a radio button this gives
        // list, Go, B, A, edit field.
        std::vector<int> backward(forward.rbegin() + 1, forward.rend());
        backward.push_back(kEdit);
        for (const bool bBack : {false, true}) {
            // Both rounds begin at the edit field, even if the first one went astray.
            Widget(dlg, kEdit)->setFocus();
            const std::vector<int>& order = bBack ? backward : forward;
            for (std::size_t n = 0; n < order.size(); ++n) {
                // Each key goes to whatever holds the focus now, as it would for a user, so a
                // wrong stop also shifts the stops after it. Qt reports Shift+Tab as Key_Backtab
                // with the Shift modifier.
                QTest::keyClick(QApplication::focusWidget(), bBack ? Qt::Key_Backtab : Qt::Key_Tab,
                                bBack ? Qt::ShiftModifier : Qt::NoModifier);
                EXPECT_EQ(QApplication::focusWidget(), Widget(dlg, order[n]))
                    << (bBack ? "Shift+Tab " : "Tab ") << n;
            }
        }
    }
}

} // namespace
