// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// CDialog on a small template: layout in dialog units, data exchange, the
// Enter and Escape paths, message routing and the guard around handlers.
#include <gtest/gtest.h>
#include <new>
#include <string>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "app/framework/exceptions.h"
#include "app/framework/qt/list_view.h"
#include "app/framework/qt/qt_window.h"
#include "app/framework/wait_cursor.h"
#include "app/framework/win_app.h"
#include "tests/framework/print_text.h"
#include "tests/framework/test_dialog.h"

namespace {

using namespace testdlg;

struct Box {
    CString caption;
    CString text;
};

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Gathers each message box as a caption and a text, which lets a test count them and
        // compare their words.
        SetMessageBoxHookForTesting([this](const CString& caption, const CString& text) {
            m_boxes.push_back({caption, text});
        });
    }
    // The hook holds a pointer to this fixture, so it must be gone before the fixture is
    // destroyed.
    void TearDown() override { SetMessageBoxHookForTesting(nullptr); }

    static QWidget* Widget(CDialog& dlg, int nId) {
        return WidgetFromHwnd(dlg.GetDlgItem(nId)->GetSafeHwnd());
    }

    std::vector<Box> m_boxes;
};

TEST_F(DialogTest, ControlsArePlacedInDialogUnitsOfTheDialogFont) {
    CTestDlg dlg;
    ASSERT_TRUE(dlg.Create());
    const QFontMetrics metrics(WidgetFromHwnd(dlg.GetSafeHwnd())->font());
    // The horizontal base is the average width of the 52 letters, rounded to whole pixels: letters
    // that add up to 364 pixels give 7. Four horizontal units make one such base, and eight
    // vertical units make one font height.
    const int baseX = qRound(metrics.horizontalAdvance(QStringLiteral(
                                 "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) /
                             52.0);
    const int baseY = metrics.height();
    EXPECT_EQ(dlg.DialogUnitsToPixelsX(4), qRound(4 * baseX / 4.0));
    EXPECT_EQ(dlg.DialogUnitsToPixelsY(8), baseY);

    // Position and size are converted one by one from the template's units. Converting the right
    // edge instead could differ by a pixel through rounding.
    const QRect edit = Widget(dlg, kEdit)->geometry();
    EXPECT_EQ(edit, QRect(dlg.DialogUnitsToPixelsX(50), dlg.DialogUnitsToPixelsY(4),
                          dlg.DialogUnitsToPixelsX(100), dlg.DialogUnitsToPixelsY(12)));
    EXPECT_EQ(
        WidgetFromHwnd(dlg.GetSafeHwnd())->size(),
        QSize(dlg.DialogUnitsToPixelsX(kTemplate.cx), dlg.DialogUnitsToPixelsY(kTemplate.cy)));
    EXPECT_EQ(WidgetFromHwnd(dlg.GetSafeHwnd())->minimumSize(),
              WidgetFromHwnd(dlg.GetSafeHwnd())->maximumSize())
        << "fixed size";
    // Qt turns autoDefault on for push buttons inside a QDialog, which would let Enter in another
    // control press one of them.
    EXPECT_FALSE(static_cast<QPushButton*>(Widget(dlg, kThrow))->autoDefault());
    EXPECT_EQ(dlg.GetDlgItem(kList), &dlg.m_list) << "the bound object answers for its control";
    EXPECT_EQ(dlg.GetDlgItem(999), nullptr);
}

TEST_F(DialogTest, EnterEndsThroughOkAndReadsTheForm) {
    CTestDlg dlg;
    // DoModal returns only when the dialog has ended, so the keys are queued beforehand and run
    // from its event loop, when the controls exist.
    QTimer::singleShot(0, [&] {
        auto* pEdit = static_cast<QLineEdit*>(Widget(dlg, kEdit));
        QTest::keyClicks(pEdit, "typed");
        QTest::keyClick(pEdit, Qt::Key_Return);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_strName, CString(u"typed"));
    EXPECT_EQ(dlg.GetDlgItem(kEdit), nullptr) << "the controls end with the dialog";
}

// A focused push button takes Enter instead (dialog_keys_test).
TEST_F(DialogTest, EnterInAnyOtherControlEndsThroughOk) {
    for (const int nId : {kCheck, kList}) {
        SCOPED_TRACE(nId);
        CTestDlg dlg;
        QTimer::singleShot(0, [&] {
            // The typed text is the proof that Enter read the form: without it, m_strName would be
            // empty whether or not the exchange took place.
            QTest::keyClicks(Widget(dlg, kEdit), "x");
            Widget(dlg, nId)->setFocus();
            QTest::keyClick(Widget(dlg, nId), Qt::Key_Enter, Qt::KeypadModifier);
        });
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(dlg.m_strName, CString(u"x"));
        EXPECT_EQ(dlg.m_nGo + dlg.m_nThrows, 0) << "Enter clicks no button";
    }
}

TEST_F(DialogTest, EscapeAndTheCloseBoxEndThroughCancelWithoutReading) {
    for (const bool bCloseBox : {false, true}) {
        SCOPED_TRACE(bCloseBox ? "close box" : "Escape");
        CTestDlg dlg;
        QTimer::singleShot(0, [&] {
            QTest::keyClicks(Widget(dlg, kEdit), "typed");
            if (bCloseBox) {
                // Closing the window widget stands in for a click on the close box, which the test
                // cannot reach because the window frame draws it.
                WidgetFromHwnd(dlg.GetSafeHwnd())->close();
            } else {
                QTest::keyClick(Widget(dlg, kEdit), Qt::Key_Escape);
            }
        });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        // The field still holds its empty start value although text was typed, so cancelling must
        // skip the exchange from controls to fields.
        EXPECT_EQ(dlg.m_strName, CString(u""));
    }
}

TEST_F(DialogTest, AnExceptionFromAHandlerIsShownAndTheDialogGoesOn) {
    struct Row {
        const char* name;
        Throws eThrows;
        const char16_t* text;
    };
    const Row rows[] = {
        {"file", Throws::CFile,
         u"Cannot open the file \"missing.txt\": No such file or directory."},
        {"framework memory", Throws::CMemory, u"Out of memory."},
        {"std::bad_alloc", Throws::BadAlloc, u"Out of memory."},
    };
    // One dialog serves all rows, so each later row also shows that the exception before it left
    // the dialog working.
    CTestDlg dlg;
    ASSERT_TRUE(dlg.Create());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Emptied for each row, so that the size of one below means one box per exception and not
        // a running total.
        m_boxes.clear();
        dlg.m_eThrows = row.eThrows;
        QTest::mouseClick(Widget(dlg, kThrow), Qt::LeftButton);
        // An assertion, since the lines below index the first box.
        ASSERT_EQ(m_boxes.size(), 1u);
        EXPECT_EQ(m_boxes[0].caption, AfxGetAppName());
        EXPECT_EQ(m_boxes[0].text, CString(row.text));
        EXPECT_TRUE(WidgetFromHwnd(dlg.GetSafeHwnd())->isVisible());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the wait cursor is undone";
    }
    // One for each row, so the button's handler was reached again after each exception.
    EXPECT_EQ(dlg.m_nThrows, 3);
    EXPECT_EQ(AfxGetAppName(), CString(u"framework_dialog_test")) << "the executable's name";
}

TEST_F(DialogTest, DoubleClickAnywhereInTheListIsRoutedWithItsHeader) {
    CTestDlg dlg;
    ASSERT_TRUE(dlg.Create());
    // An item view receives its mouse events on the viewport, not on the view widget itself, so
    // the double-click has to be sent there.
    QWidget* pViewport = static_cast<CListView*>(Widget(dlg, kList))->viewport();
    QTest::mouseDClick(pViewport, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(dlg.m_nDoubleClicks, 1) << "an empty list still reports the double-click";
    EXPECT_EQ(dlg.m_lastDblclk.hwndFrom, &dlg.m_list);
    EXPECT_EQ(dlg.m_lastDblclk.idFrom, static_cast<UINT>(kList));
    // A double-click of another button is no request to open anything.
    for (const Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
        QTest::mouseDClick(pViewport, button, Qt::NoModifier, QPoint(5, 5));
        // Still 1 from the left double-click above: neither of the other buttons may add to it.
        EXPECT_EQ(dlg.m_nDoubleClicks, 1) << "button " << button;
    }
}

TEST_F(DialogTest, DataExchangeWritesAndReadsTheBoundFields) {
    CTestDlg dlg;
    ASSERT_TRUE(dlg.Create());
    dlg.m_strName = CString(u"written");
    // FALSE carries the fields to the controls and TRUE the controls to the fields. Each direction
    // starts from a text the other side does not yet hold, so an exchange that does nothing fails
    // the check.
    dlg.UpdateData(FALSE);
    EXPECT_EQ(static_cast<QLineEdit*>(Widget(dlg, kEdit))->text(), QStringLiteral("written"));
    static_cast<QLineEdit*>(Widget(dlg, kEdit))->setText(QStringLiteral("read \u00E9"));
    dlg.UpdateData(TRUE);
    EXPECT_EQ(dlg.m_strName, CString(u"read \u00E9"));

    EXPECT_EQ(dlg.IsDlgButtonChecked(kCheck), BST_UNCHECKED);
    QTest::mouseClick(Widget(dlg, kCheck), Qt::LeftButton);
    EXPECT_EQ(dlg.IsDlgButtonChecked(kCheck), BST_CHECKED);
    EXPECT_EQ(dlg.IsDlgButtonChecked(kEdit), BST_UNCHECKED) << "not a button";
}

TEST(WaitCursorTest, ShowsWhileAliveAndEndsAlsoByAnException) {
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    try {
        CWaitCursor wait;
        // An assertion rather than an expectation, because the next line follows the pointer.
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        // Thrown while the cursor object is in scope, so unwinding destroys it before the handler
        // is entered, and the last check finds no override cursor left.
        throw CMemoryException();
    } catch (const CException&) {
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

} // namespace
