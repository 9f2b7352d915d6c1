// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// The report list: its operations, the lossless storage of row texts, the
// batched announcement of appended rows, and the selection mark.
#include <gtest/gtest.h>
#include <memory>
#include <string>

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QTest>

#include "app/framework/list_ctrl.h"
#include "app/framework/qt/list_view.h"
#include "tests/framework/list_fixture.h"
#include "tests/framework/print_text.h"

namespace {

class ListCtrlTest : public ListFixture {
protected:
    // Asks for the count anew before each insertion, so each text lands behind the previous one
    // and the rows keep the order of the list given.
    void Fill(std::initializer_list<const char16_t*> rows) {
        for (const char16_t* row : rows) {
            m_list.InsertItem(m_list.GetItemCount(), row);
        }
    }

    // Reads a heading through the caller-owned buffer of HDITEM. cchTextMax may not exceed the 256
    // units of that buffer.
    CString Heading(int nCol, int cchTextMax = 256) {
        // The question mark shows up in the result if GetItem reports success without writing,
        // which an all-zero buffer would pass off as an empty heading.
        char16_t buffer[256] = {u'?'};
        HDITEM item;
        item.mask = HDI_TEXT;
        item.pszText = buffer;
        item.cchTextMax = cchTextMax;
        if (!m_list.GetHeaderCtrl()->GetItem(nCol, &item)) {
            // Tells a missing column from one whose heading is empty.
            return CString(u"<none>");
        }
        return CString(buffer);
    }
};

TEST_F(ListCtrlTest, InsertItemPlacesRowsAndAppendsPastTheEnd) {
    struct Row {
        const char* name;
        int nIndex;
        int nExpected;
        const char16_t* order;
    };
    const Row rows[] = {
        {"append at the end", 3, 3, u"a b c X"},   {"past the end appends", 99, 3, u"a b c X"},
        {"at the front", 0, 0, u"X a b c"},        {"in the middle", 1, 1, u"a X b c"},
        {"negative is refused", -1, -1, u"a b c"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // All rows share the fixture's list, so each one starts again from a, b, c.
        m_list.DeleteAllItems();
        Fill({u"a", u"b", u"c"});
        EXPECT_EQ(m_list.InsertItem(row.nIndex, u"X"), row.nExpected);
        CString order;
        for (int i = 0; i < m_list.GetItemCount(); ++i) {
            // Joins the rows with single blanks and puts none before the first, so one comparison
            // covers both the order and the number of rows.
            order += (i ? CString(u" ") : CString()) + m_list.GetItemText(i, 0);
        }
        EXPECT_EQ(order, CString(row.order));
    }
}

TEST_F(ListCtrlTest, SubItemsFollowTheirRowAndOutOfRangeReadsEmpty) {
    m_list.InsertColumn(1, u"Result", LVCFMT_LEFT, 55);
    Fill({u"a", u"b"});
    EXPECT_TRUE(m_list.SetItemText(1, 1, u"passed"));
    m_list.InsertItem(0, u"front");
    // The text was set on row 1. The row inserted at the front moves it to row 2, and its second
    // column must move along.
    EXPECT_EQ(m_list.GetItemText(2, 1), CString(u"passed"));
    EXPECT_EQ(m_list.GetItemText(1, 1), CString(u""));

    // With three rows and two columns, row 3 and column 2 are the first indexes out of range,
    // where an off-by-one in the bounds would show.
    EXPECT_EQ(m_list.GetItemText(3, 0), CString(u""));
    EXPECT_EQ(m_list.GetItemText(-1, 0), CString(u""));
    EXPECT_EQ(m_list.GetItemText(0, 2), CString(u""));
    EXPECT_FALSE(m_list.SetItemText(3, 0, u"x"));
    EXPECT_FALSE(m_list.SetItemText(0, 2, u"x"));
    EXPECT_FALSE(m_list.SetItemText(-1, 0, u"x"));
    // A refused SetItemText must not create the row it was asked for.
    EXPECT_EQ(m_list.GetItemCount(), 3);
}

TEST_F(ListCtrlTest, DeleteColumnDoesNothingForAMissingColumn) {
    EXPECT_FALSE(m_list.DeleteColumn(1));
    EXPECT_FALSE(m_list.DeleteColumn(-1));
    EXPECT_FALSE(m_list.DeleteColumn(0)) << "column 0 holds the rows";
    EXPECT_EQ(m_list.GetColumnCount(), 1);

    m_list.InsertColumn(1, u"Result", LVCFMT_LEFT, 55);
    Fill({u"a"});
    m_list.SetItemText(0, 1, u"failed");
    EXPECT_TRUE(m_list.DeleteColumn(1));
    EXPECT_EQ(m_list.GetColumnCount(), 1);
    m_list.InsertColumn(1, u"Result", LVCFMT_LEFT, 55);
    // The deleted column held "failed" in this row. If the row kept that text, it would reappear
    // under the new column.
    EXPECT_EQ(m_list.GetItemText(0, 1), CString(u"")) << "a new column starts empty";
    EXPECT_EQ(m_list.GetColumnWidth(1), 55);
    // The view's model has to follow the deletion and the insertion, not just the list's own
    // count.
    EXPECT_EQ(m_pView->model()->columnCount(), 2);
}

TEST_F(ListCtrlTest, HeaderItemTextIsCopiedIntoTheCallersBuffer) {
    HDITEM item;
    char16_t text[] = u"Files found";
    item.mask = HDI_TEXT;
    item.pszText = text;
    item.cchTextMax = 256;
    EXPECT_TRUE(m_list.GetHeaderCtrl()->SetItem(0, &item));
    EXPECT_EQ(Heading(0), CString(u"Files found"));
    // The limit counts the closing null, so 6 leaves room for five units, "Files", and 1 leaves
    // room for the null alone, which reads as empty.
    EXPECT_EQ(Heading(0, 6), CString(u"Files")) << "cut to cchTextMax - 1 units";
    EXPECT_EQ(Heading(0, 1), CString(u""));
    EXPECT_EQ(Heading(1), CString(u"<none>"));
    // Column 1 does not exist, and setting its heading must fail rather than add it.
    EXPECT_FALSE(m_list.GetHeaderCtrl()->SetItem(1, &item));
    EXPECT_EQ(m_pView->model()->headerData(0, Qt::Horizontal).toString(),
              QStringLiteral("Files found"));
}

TEST_F(ListCtrlTest, RowTextsReadBackExactly) {
    struct Row {
        const char* name;
        std::u16string text;
    };
    const Row rows[] = {
        {"empty", u""},
        {"ASCII path", u"/home/u/src/main.cpp"},
        {"accents", u"caf\u00E9"},
        {"outside the BMP", u"\U0001F600.txt"},
        {"an undecodable byte", u"caf\xDCE9"},
        {"a lone high surrogate", u"a\xD800z"},
        {"escapes that would make valid UTF-8", u"\xDCC3\xDCA9"},
        {"quotes and blanks", u" \"x\" ; $(y) "},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The text is passed as a null-terminated string, which works for these rows because none
        // contains a null inside.
        const int nItem = m_list.InsertItem(m_list.GetItemCount(), row.text.c_str());
        EXPECT_EQ(m_list.GetItemText(nItem, 0).Std(), row.text);
        // Appending a character makes the second text differ from the first, so a SetItemText that
        // does nothing cannot pass.
        m_list.SetItemText(nItem, 0, (row.text + u"!").c_str());
        EXPECT_EQ(m_list.GetItemText(nItem, 0).Std(), row.text + u"!");
        CRect rect;
        // The rectangle itself is not used. Appended rows reach the view with a delay, and asking
        // for the client area brings them in, so that the model has the row read next.
        m_list.GetClientRect(&rect);
        const QString stored = m_pView->model()->index(nItem, 0).data(kStoredTextRole).toString();
        // Compares the raw UTF-16 units. A detour through UTF-8 would replace lone surrogates such
        // as 0xDCE9 and hide whether the stored text is exact.
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(stored.utf16()),
                                 static_cast<std::size_t>(stored.size())),
                  row.text + u"!");
    }
}

TEST_F(ListCtrlTest, AppendedRowsReachTheViewInOneBlock) {
    int nSignals = 0;
    // Looks at the signal and not only at the final count, since a thousand single insertions
    // would end with the same 1000 rows.
    QObject::connect(m_pView->model(), &QAbstractItemModel::rowsInserted, m_pView,
                     [&](const QModelIndex&, int first, int last) {
                         ++nSignals;
                         EXPECT_EQ(first, 0);
                         EXPECT_EQ(last, 999);
                     });
    for (int i = 0; i < 1000; ++i) {
        m_list.InsertItem(i, u"row");
    }
    // The list counts its rows at once, before any event has been processed and whether or not the
    // view has heard of them.
    EXPECT_EQ(m_list.GetItemCount(), 1000);
    // The pending block is delivered from the event loop.
    QApplication::processEvents();
    EXPECT_EQ(m_pView->model()->rowCount(), 1000);
    EXPECT_EQ(nSignals, 1);
}

TEST_F(ListCtrlTest, ClientWidthLeavesOutTheScrollBarOnceRowsNeedIt) {
    CRect before;
    m_list.GetClientRect(&before);
    // Far more rows than fit, and no events are processed before the width is asked for.
    // GetClientRect has to bring in the rows and settle the scroll bar itself.
    for (int i = 0; i < 500; ++i) {
        m_list.InsertItem(i, u"row");
    }
    CRect after;
    m_list.GetClientRect(&after);
    EXPECT_LT(after.Width(), before.Width());
    EXPECT_EQ(after.Width(), m_pView->viewport()->width());
    EXPECT_TRUE(m_pView->verticalScrollBar()->isVisible());
}

TEST_F(ListCtrlTest, SelectionMarkIsTheRowLastClickedWithoutShift) {
    Fill({u"a", u"b", u"c", u"d", u"e"});
    m_list.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    CRect rect;
    // Called for its effect: the rows must be in the view before visualRect can find them and the
    // clicks can hit them.
    m_list.GetClientRect(&rect);
    EXPECT_EQ(m_list.GetSelectionMark(), -1);
    EXPECT_EQ(m_list.SendMessage(LVM_GETSELECTIONMARK), -1);

    auto center = [&](int row) {
        return m_pView->visualRect(m_pView->model()->index(row, 0)).center();
    };
    QTest::mouseClick(m_pView->viewport(), Qt::LeftButton, Qt::NoModifier, center(1));
    EXPECT_EQ(m_list.GetSelectionMark(), 1);
    QTest::mouseClick(m_pView->viewport(), Qt::LeftButton, Qt::ShiftModifier, center(3));
    EXPECT_EQ(m_list.GetSelectionMark(), 1) << "Shift extends the selection, not the mark";
    // From the mark at row 1 to the click at row 3, the selection covers rows 1, 2 and 3.
    EXPECT_EQ(m_pView->selectionModel()->selectedRows().size(), 3);
    QTest::mouseClick(m_pView->viewport(), Qt::LeftButton, Qt::ControlModifier, center(4));
    // A click with Ctrl does move the mark, and the message gives the same answer as the method.
    EXPECT_EQ(m_list.SendMessage(LVM_GETSELECTIONMARK), 4);

    m_list.DeleteAllItems();
    EXPECT_EQ(m_list.GetSelectionMark(), -1);
    EXPECT_EQ(m_list.GetItemCount(), 0);
}

TEST_F(ListCtrlTest, ExtendedStyleSetsGridAndFullRowSelection) {
    // The return value is the style before the call: 0 at first, then both flags when they are
    // taken away again.
    EXPECT_EQ(m_list.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES), 0u);
    EXPECT_TRUE(m_pView->showGrid());
    EXPECT_EQ(m_pView->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(m_list.SetExtendedStyle(0), LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    EXPECT_FALSE(m_pView->showGrid());
    EXPECT_EQ(m_pView->selectionBehavior(), QAbstractItemView::SelectItems);
}

TEST(ListCtrlDetachedTest, AnswersWithoutAViewAndOutlivesIt) {
    CListCtrl list;
    list.InsertColumn(0, u"Name");
    EXPECT_EQ(list.InsertItem(0, u"a"), 0);
    EXPECT_EQ(list.GetItemText(0, 0), CString(u"a"));
    EXPECT_EQ(list.GetSelectionMark(), -1);
    // Column 0 exists, so the refusal comes from there being no view.
    EXPECT_FALSE(list.SetColumnWidth(0, 10));
    {
        // The inner scope destroys the view before the list, the order in which the list could be
        // left with a dangling pointer.
        auto pView = std::make_unique<CListView>(nullptr);
        list.AttachView(pView.get());
        CRect rect;
        list.GetClientRect(&rect);
        EXPECT_EQ(pView->model()->rowCount(), 1) << "rows from before the view show in it";
    }
    CRect rect;
    // With the view destroyed, the list must no longer reach for it and answers with an empty
    // width. The rows belong to the list, so their texts remain.
    list.GetClientRect(&rect);
    EXPECT_EQ(rect.Width(), 0) << "the view is gone";
    EXPECT_EQ(list.GetItemText(0, 0), CString(u"a"));
}

} // namespace
