// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// The Win32 framework on the real dialog manager: template geometry and styles, the
// message map, the error box, the keys, and the owner-data list.
#include <gtest/gtest.h>

#include "app/framework/display_text.h"
#include "app/framework/exceptions.h"
#include "app/framework/shell.h"
#include "app/framework/win32/data_object.h"
#include "tests/framework/invisible_names.h"
#include "tests/framework/print_text.h"
#include "tests/framework/test_dialog.h"
#include "tests/framework/win32/win32_test_support.h"

namespace {

using namespace win32test;

using namespace testdlg;

// Each test gets a real CTestDlg window, drives it with window messages or key presses, and
// compares what the framework object holds with what the Win32 control reports. Hooks catch
// message boxes, drags and shell requests, so their contents can be checked as data. The fixture
// creates the dialog and runs its message queue once before the test body. List changes reach the
// control through that queue, so tests pump it before they read the control after a burst of
// inserts. The last test checks the shell verbs without a dialog.
class DialogWin32Test : public ::testing::Test {
protected:
    void SetUp() override {
        // Installed before the dialog exists, so a box raised during its creation is recorded too.
        // Each box is kept as "caption|text".
        SetMessageBoxHookForTesting([this](const CString& caption, const CString& text) {
            m_arrBoxes.push_back(caption.Std() + u"|" + text.Std());
        });
        // A fatal failure in SetUp skips the test body, so no test runs on a missing window;
        // TearDown still runs.
        ASSERT_TRUE(m_dlg.Create());
        Pump(Dlg());
    }
    // The hook captures this fixture, and m_arrBoxes is destroyed before m_dlg, so the hook has to
    // go before either of them does.
    void TearDown() override { SetMessageBoxHookForTesting(nullptr); }

    HWND Dlg() const { return m_dlg.GetSafeHwnd(); }
    HWND Item(int nId) const { return ::GetDlgItem(Dlg(), nId); }

    CTestDlg m_dlg;
    std::vector<std::u16string> m_arrBoxes;
};

TEST_F(DialogWin32Test, ControlsAreTheSystemClassesWithTheTemplateStyles) {
    struct Row {
        int nId;
        const char16_t* pszClass;
    };
    const Row rows[] = {{kEdit, u"Edit"},
                        {kCheck, u"Button"},
                        {kGo, u"Button"},
                        {kList, u"SysListView32"},
                        {kStatus, u"Static"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.nId);
        char16_t name[64] = {};
        ::GetClassNameW(Item(row.nId), Wide(name), 64);
        EXPECT_EQ(std::u16string(name), std::u16string(row.pszClass));
        // The id must be one that kItems holds, because the iterator is used below without a
        // comparison with the end.
        const auto it =
            std::find_if(std::begin(kItems), std::end(kItems),
                         [&](const DialogItemTemplate& item) { return item.nId == row.nId; });
        const auto dwStyle = static_cast<DWORD>(::GetWindowLongPtrW(Item(row.nId), GWL_STYLE));
        const auto dwExStyle = static_cast<DWORD>(::GetWindowLongPtrW(Item(row.nId), GWL_EXSTYLE));
        // Only the template's own bits are compared, since a control may carry more styles than it
        // was asked for.
        EXPECT_EQ(dwStyle & (it->dwStyle & ~WS_BORDER), it->dwStyle & ~WS_BORDER);
        // The dialog manager draws a template's border as a sunken edge.
        if ((it->dwStyle & WS_BORDER) != 0) {
            EXPECT_TRUE((dwStyle & WS_BORDER) != 0 || (dwExStyle & WS_EX_CLIENTEDGE) != 0);
        }
    }
    const auto dwListStyle = static_cast<DWORD>(::GetWindowLongPtrW(Item(kList), GWL_STYLE));
    // The template does not ask for LVS_OWNERDATA; the framework adds it when it makes the list.
    EXPECT_NE(dwListStyle & LVS_OWNERDATA, 0u) << "the rows are the framework's";
    EXPECT_EQ(dwListStyle & LVS_SHOWSELALWAYS, 0u) << "the selection hides without the focus";
}

TEST_F(DialogWin32Test, ControlsSitWhereMapDialogRectPutsTheirDialogUnits) {
    RECT client{};
    ::GetClientRect(Dlg(), &client);
    const RECT expected = PixelsOf(Dlg(), 0, 0, kTemplate.cx, kTemplate.cy);
    // A client rectangle starts at 0, 0, so its right and bottom are its width and height.
    EXPECT_EQ(client.right, expected.right);
    EXPECT_EQ(client.bottom, expected.bottom);
    for (const DialogItemTemplate& item : kItems) {
        // IDC_STATIC is the shared id of labels that no code looks up, so an item with it is not
        // fetched by id.
        if (item.nId == IDC_STATIC) {
            continue;
        }
        SCOPED_TRACE(item.nId);
        const RECT pixels = PixelsOf(Dlg(), item.x, item.y, item.cx, item.cy);
        EXPECT_EQ(Sides(PlaceOf(Dlg(), Item(item.nId))), Sides(pixels));
        // One call converts a position and the other a length, and both have to agree with the
        // rectangle in pixels.
        EXPECT_EQ(m_dlg.DialogUnitsToPixelsX(item.x), pixels.left);
        EXPECT_EQ(m_dlg.DialogUnitsToPixelsY(item.cy), pixels.bottom - pixels.top);
    }
}

TEST_F(DialogWin32Test, AClickReachesItsHandler) {
    ::SendMessageW(Item(kGo), BM_CLICK, 0, 0);
    ::SendMessageW(Item(kCheck), BM_CLICK, 0, 0);
    // SendMessageW returns after the handler has run, so the count can be read without pumping the
    // queue.
    EXPECT_EQ(m_dlg.m_nGo, 1);
    EXPECT_EQ(m_dlg.IsDlgButtonChecked(kCheck), BST_CHECKED);
}

TEST_F(DialogWin32Test, AFrameworkExceptionEndsInTheErrorBoxAndTheDialogGoesOn) {
    ::SendMessageW(Item(kThrow), BM_CLICK, 0, 0);
    // OnThrow raises a CFileException by default. The framework has to catch it inside its own
    // message handling, because a C++ exception must not pass through the system's code that
    // called the window procedure.
    ASSERT_EQ(m_arrBoxes.size(), 1u);
    EXPECT_EQ(m_arrBoxes[0],
              AfxGetAppName().Std() +
                  u"|Cannot open the file \"missing.txt\": No such file or directory.");
    // The check above takes the caption from the same call, so it would pass with any name; this
    // one fixes the name itself.
    EXPECT_EQ(AfxGetAppName(), CString(u"framework_dialog_win32_test"));
    EXPECT_TRUE(::IsWindowVisible(Dlg()));
}

TEST_F(DialogWin32Test, EnterTakesTheOkPathEscapeTheCancelPathAFocusedButtonClicks) {
    struct Row {
        const char* pszName;
        int nFocus;
        UINT vk;
        bool bOK, bCancel;
        int nGo;
    };
    // With the focus in the edit field Enter means OK, but on a focused button it clicks that
    // button, so the third row counts one Go and leaves the dialog open.
    const Row rows[] = {
        {"Enter in the edit field", kEdit, VK_RETURN, true, false, 0},
        {"Escape", kEdit, VK_ESCAPE, false, true, 0},
        {"Enter on a focused button", kGo, VK_RETURN, false, false, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pszName);
        // OK and Cancel each hide the dialog, so each row needs a fresh one.
        CTestDlg dlg;
        ASSERT_TRUE(dlg.Create());
        const HWND hDlg = dlg.GetSafeHwnd();
        SetText(::GetDlgItem(hDlg, kEdit), u"typed");
        Focus(hDlg, ::GetDlgItem(hDlg, row.nFocus));
        PressKey(hDlg, row.vk);
        EXPECT_EQ(dlg.m_bOK, row.bOK);
        EXPECT_EQ(dlg.m_bCancel, row.bCancel);
        EXPECT_EQ(dlg.m_nGo, row.nGo);
        EXPECT_EQ(::IsWindowVisible(hDlg) != FALSE, !row.bOK && !row.bCancel);
        // OK copies the field into m_strName through DoDataExchange. After Escape, or with the
        // dialog still open, the member stays empty although the field holds "typed".
        EXPECT_EQ(dlg.m_strName, CString(row.bOK ? u"typed" : u"")) << "OK reads the form";
    }
}

TEST_F(DialogWin32Test, TheListShowsItsRowsThroughTheOwnerDataControl) {
    CListCtrl& list = m_dlg.m_list;
    list.InsertColumn(0, u"Name", LVCFMT_LEFT, 100);
    for (int n = 0; n < 1000; ++n) {
        list.InsertItem(
            n, (u"row " + std::u16string(1, static_cast<char16_t>(u'a' + n % 26))).c_str());
    }
    // The framework's own count is right at once, while the control learns of the rows when the
    // queue is pumped.
    EXPECT_EQ(list.GetItemCount(), 1000);
    Pump(Dlg());
    EXPECT_EQ(ItemCount(Item(kList)), 1000) << "the burst reaches the control once queued";
    // 999 leaves 11 when divided by 26, and the letter 11 places after "a" is "l".
    EXPECT_EQ(ItemText(Item(kList), 999, 0), u"row l");

    list.InsertColumn(1, u"Result", LVCFMT_LEFT, 40);
    EXPECT_TRUE(list.SetItemText(3, 1, u"passed"));
    EXPECT_EQ(ItemText(Item(kList), 3, 1), u"passed");
    // The new column is empty in the rows that were not set.
    EXPECT_EQ(ItemText(Item(kList), 4, 1), u"");
    EXPECT_EQ(list.GetColumnWidth(1), 40);

    // A writable array, because pszText is not a pointer to const. Its nine characters and the
    // terminator make the 10 given in cchTextMax.
    char16_t heading[] = u"Test Case";
    HDITEM item;
    // The mask declares only the text as valid; the other fields are left unset and must not be
    // read.
    item.mask = HDI_TEXT;
    item.pszText = heading;
    item.cchTextMax = 10;
    list.GetHeaderCtrl()->SetItem(0, &item);
    EXPECT_EQ(Heading(Item(kList), 0), u"Test Case");

    EXPECT_FALSE(list.DeleteColumn(0)) << "column 0 holds the rows";
    EXPECT_TRUE(list.DeleteColumn(1));
    EXPECT_EQ(HeaderCount(Item(kList)), 1);

    list.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    const auto dwEx =
        static_cast<DWORD>(::SendMessageW(Item(kList), LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
    // Only the two requested bits are compared, since the control may hold others.
    EXPECT_EQ(dwEx & (LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES),
              static_cast<DWORD>(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES));

    // New rows show from the first, wherever the old ones were scrolled to.
    ::SendMessageW(Item(kList), LVM_ENSUREVISIBLE, 999, FALSE);
    // Proves that the list really was scrolled; without that, the check for top row 0 at the end
    // would show nothing.
    ASSERT_GT(::SendMessageW(Item(kList), LVM_GETTOPINDEX, 0, 0), 0);
    EXPECT_TRUE(list.DeleteAllItems());
    EXPECT_EQ(ItemCount(Item(kList)), 0);
    // With no rows left the mark is -1, which means no row.
    EXPECT_EQ(list.GetSelectionMark(), -1);
    for (int n = 0; n < 100; ++n) {
        list.InsertItem(n, u"again");
    }
    Pump(Dlg());
    EXPECT_EQ(::SendMessageW(Item(kList), LVM_GETTOPINDEX, 0, 0), 0);
}

// LVN_ODFINDITEM, by which the owner-data list asks for a row by its text
// (type-ahead, LVM_FINDITEM), answered as a list that holds its own rows
// would: from iStart on, case ignored, an exact search passing over the rows
// that only start with the text, round to the top only with LVFI_WRAP.
TEST_F(DialogWin32Test, TheListsFindRequestIsAnsweredFromTheRows) {
    CListCtrl& list = m_dlg.m_list;
    list.InsertColumn(0, u"Name", LVCFMT_LEFT, 100);
    // Rows 0 to 3 hold "ab", "a", "B" and "b", so a longer row comes before its exact match and
    // two rows differ only in case.
    for (const char16_t* row : {u"ab", u"a", u"B", u"b"}) {
        list.InsertItem(list.GetItemCount(), row);
    }
    Pump(Dlg());
    struct Row {
        const char* name;
        const char16_t* text;
        UINT flags;
        int nStart;
        int nFound;
    };
    // For the exact "A" from row 2 with wrapping, rows 2 and 3 do not match, row 0 "ab" is passed
    // over as too long, and row 1 is the answer. The partial "a" from row 2 takes row 0, because
    // there a matching start is enough.
    const Row rows[] = {
        {"exact, past a longer row", u"a", LVFI_STRING, 0, 1},
        {"exact, ignoring case", u"b", LVFI_STRING, 0, 2},
        {"exact, none from the start on", u"ab", LVFI_STRING, 1, -1},
        {"exact, wrapping", u"ab", LVFI_STRING | LVFI_WRAP, 1, 0},
        {"exact, wrapping past a longer row", u"A", LVFI_STRING | LVFI_WRAP, 2, 1},
        {"exact, none at all", u"c", LVFI_STRING | LVFI_WRAP, 0, -1},
        {"partial, at the start", u"b", LVFI_PARTIAL, 3, 3},
        {"partial, none without wrapping", u"a", LVFI_PARTIAL, 2, -1},
        {"partial, wrapping", u"a", LVFI_PARTIAL | LVFI_WRAP, 2, 0},
    };
    for (const Row& row : rows) {
        // The request is filled in by hand and sent to the dialog, as the control would send it to
        // its parent, and the answer comes back as the result of the message.
        NMLVFINDITEMW request{};
        request.hdr.hwndFrom = Item(kList);
        request.hdr.idFrom = kList;
        request.hdr.code = LVN_ODFINDITEMW;
        request.iStart = row.nStart;
        request.lvfi.flags = row.flags;
        request.lvfi.psz = reinterpret_cast<LPCWSTR>(row.text);
        EXPECT_EQ(::SendMessageW(Dlg(), WM_NOTIFY, kList, reinterpret_cast<LPARAM>(&request)),
                  row.nFound)
            << row.name;
    }
}

TEST_F(DialogWin32Test, AClickSetsTheSelectionMarkAndADoubleClickNotifies) {
    CListCtrl& list = m_dlg.m_list;
    list.InsertColumn(0, u"Name", LVCFMT_LEFT, 100);
    for (const char16_t* pszRow : {u"a", u"b", u"c"}) {
        list.InsertItem(list.GetItemCount(), pszRow);
    }
    ClickRow(Dlg(), Item(kList), 1);
    EXPECT_EQ(list.GetSelectionMark(), 1);
    // The mark read from the framework and the one read by message have to agree.
    EXPECT_EQ(list.SendMessage(LVM_GETSELECTIONMARK), 1);
    ClickRow(Dlg(), Item(kList), 2, true);
    // The two presses of a double-click give one notification.
    EXPECT_EQ(m_dlg.m_nDoubleClicks, 1);
    // The handler gets a header whose hwndFrom is the address of the framework's CListCtrl, not
    // the window handle that Win32 puts there.
    EXPECT_EQ(m_dlg.m_lastDblclk.hwndFrom, &list);
    EXPECT_EQ(m_dlg.m_lastDblclk.idFrom, static_cast<UINT>(kList));
    EXPECT_EQ(list.GetSelectionMark(), 2);
}

// Shift with a key or a click on a list of more rows than the few whose
// states the list sets one by one: every way it extends a selection leaves
// the rows from the selection mark to the focused row, others kept with
// Ctrl, and a copy or a drag takes exactly those rows.
TEST_F(DialogWin32Test, ShiftExtendsTheSelectionOfManyRowsFromTheMark) {
    constexpr int kRows = 300;
    const auto rowText = [](int n) {
        const std::string text = "row " + std::to_string(n);
        // Widening char by char works because the text is plain ASCII.
        return std::u16string(text.begin(), text.end());
    };
    CListCtrl& list = m_dlg.m_list;
    list.InsertColumn(0, u"Name", LVCFMT_LEFT, 100);
    for (int n = 0; n < kRows; ++n) {
        list.InsertItem(n, rowText(n).c_str());
    }
    const HWND hList = Item(kList);
    Pump(Dlg());
    // Key presses go to the focused window, so the list needs the focus before the first Shift
    // step.
    Focus(Dlg(), hList);
    using Runs = std::vector<std::pair<int, int>>;
    // Folds the selected rows into runs of neighbours, which needs them in ascending order: rows
    // 0, 1, 2 and 5 become {0, 2} and {5, 5}.
    const auto runs = [hList] {
        Runs selected;
        for (const int nItem : SelectedRows(hList)) {
            if (!selected.empty() && selected.back().second + 1 == nItem) {
                selected.back().second = nItem;
            } else {
                selected.emplace_back(nItem, nItem);
            }
        }
        return selected;
    };
    const auto focused = [hList] {
        // A start of -1 makes the search include row 0; a result of -1 would mean that no row has
        // the focus.
        return static_cast<int>(
            ::SendMessageW(hList, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
    };
    const auto mark = [hList] {
        return static_cast<int>(::SendMessageW(hList, LVM_GETSELECTIONMARK, 0, 0));
    };
    // What a drag of the selection carries as text: the copy's own rows,
    // through the drag's seam, as the clipboard is shared with every other
    // program on the display.
    const auto dragged = [this, hList] {
        std::u16string text;
        SetDragHookForTesting([&text](IDataObject* pData) {
            FORMATETC format{CF_UNICODETEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
            STGMEDIUM medium{};
            // A failed ASSERT leaves only this lambda, so the text stays empty and the comparison
            // with the expected rows fails as well.
            ASSERT_EQ(pData->GetData(&format, &medium), S_OK);
            // The text is copied while the memory is locked, because ReleaseStgMedium frees the
            // memory afterwards.
            text = static_cast<const char16_t*>(::GlobalLock(medium.hGlobal));
            ::GlobalUnlock(medium.hGlobal);
            ::ReleaseStgMedium(&medium);
        });
        // Sends the notification that starts a drag without moving the mouse. The header names no
        // row, so the rows dragged have to come from the selection.
        NMLISTVIEW drag{};
        drag.hdr = {hList, static_cast<UINT_PTR>(kList), LVN_BEGINDRAG};
        ::SendMessageW(Dlg(), WM_NOTIFY, kList, reinterpret_cast<LPARAM>(&drag));
        // The hook refers to the local text, so it must not outlive this call.
        SetDragHookForTesting(nullptr);
        return text;
    };
    // Builds the expected text, with a line end after every row, the last one included: the run
    // {0, 1} gives "row 0\r\nrow 1\r\n".
    const auto copied = [&rowText](const Runs& rows) {
        std::u16string text;
        for (const auto& [nFirst, nLast] : rows) {
            for (int n = nFirst; n <= nLast; ++n) {
                text += rowText(n) + u"\r\n";
            }
        }
        return text;
    };
    struct Step {
        const char* name;
        std::function<void()> act;
        Runs selected;
        int nFocus;
        int nMark;
    };
    // Returns a function for the step to run later; calling it here would press the key while the
    // table is being built.
    const auto shift = [this](UINT vk) { return [this, vk] { PressShiftKey(Dlg(), vk); }; };
    const auto click = [this, hList](int nRow, WPARAM keys = 0) {
        return [this, hList, nRow, keys] { ClickRow(Dlg(), hList, nRow, false, keys); };
    };
    // The steps run in order on one list, each starting from the selection, focus and mark that
    // the one before it left. After the click on 150, Shift+Home gives rows 0 to 150. Shift+End
    // then measures again from the mark at 150, so rows 0 to 149 are dropped and 150 to 299 are
    // selected.
    const Step steps[] = {
        {"a click selects one row", click(0), {{0, 0}}, 0, 0},
        {"Shift+End from the first row selects every row", shift(VK_END), {{0, 299}}, 299, 0},
        {"Shift+Up clears the last row", shift(VK_UP), {{0, 298}}, 298, 0},
        {"a click far down", click(150), {{150, 150}}, 150, 150},
        {"Shift+Home selects back to the first row", shift(VK_HOME), {{0, 150}}, 0, 150},
        {"Shift+End turns the run past the mark", shift(VK_END), {{150, 299}}, 299, 150},
        {"a click and a Ctrl+click pick two rows apart",
         [&] {
             click(280)();
             // Ctrl+click adds row 100 and moves the mark there, and the next step extends from
             // that mark.
             click(100, MK_CONTROL)();
         },
         {{100, 100}, {280, 280}},
         100,
         100},
        {"Ctrl+Shift+Home keeps the row apart",
         [this] {
             // Ctrl keeps row 280 while Shift selects from the mark at 100 up to row 0.
             PressKeyHolding(Dlg(), VK_HOME, {VK_CONTROL, VK_SHIFT});
         },
         {{0, 100}, {280, 280}},
         0,
         100},
        {"Ctrl+Up moves the focus alone, inside rows picked apart",
         [&] {
             click(1)();
             click(3, MK_CONTROL)();
             click(5, MK_CONTROL)();
             // The two presses take the focus from 5 to 4 and on to 3. The mark stays at 5 and no
             // row changes its selection.
             PressKeyHolding(Dlg(), VK_UP, {VK_CONTROL});
             PressKeyHolding(Dlg(), VK_UP, {VK_CONTROL});
         },
         {{1, 1}, {3, 3}, {5, 5}},
         3,
         5},
        {"a Shift+click far from the mark selects every row",
         [&] {
             click(0)();
             click(299, MK_SHIFT)();
         },
         {{0, 299}},
         299,
         0},
        {"a Shift+click back toward the mark clears the rows past it",
         click(120, MK_SHIFT),
         {{0, 120}},
         120,
         0},
        {"a Ctrl+Shift+click adds a run to the rows selected",
         [&] {
             // This click moves the mark to 200 and leaves rows 0 to 120 selected, so the next one
             // adds 200 to 299 as a second run.
             click(200, MK_CONTROL)();
             click(299, MK_CONTROL | MK_SHIFT)();
         },
         {{0, 120}, {200, 299}},
         299,
         200},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        EXPECT_EQ(runs(), step.selected);
        EXPECT_EQ(focused(), step.nFocus);
        EXPECT_EQ(mark(), step.nMark);
        // The dragged text has to match the same runs, so what is carried cannot drift from what
        // the list shows as selected.
        EXPECT_EQ(dragged(), copied(step.selected));
    }
}

// What a row shows, its info tip and what a drag of it offers: the painted
// text and the tip with every character visible, the dragged data exact.
TEST_F(DialogWin32Test, RowsShowStandInsTheTipShowsThemWholeAndADragCarriesThemExactly) {
    CListCtrl& list = m_dlg.m_list;
    list.InsertColumn(0, u"Name", LVCFMT_LEFT, 100);
    // Holds a tab and a right-to-left override, two characters that would not be visible as
    // painted text.
    const std::u16string tabbed = u"C:\\t\\a\tb\x202E";
    const std::u16string longRow = u"C:\\t\\" + std::u16string(250, u'x') + u"\\end.txt";
    list.InsertItem(0, tabbed.c_str());
    list.InsertItem(1, longRow.c_str());
    Pump(Dlg());
    EXPECT_EQ(ItemText(Item(kList), 0, 0), u"C:\\t\\a<HT>b<RLO>");
    EXPECT_EQ(list.GetItemText(0, 0).Std(), tabbed);

    // The pointer resting on the long row: the row tip shows it whole, in
    // lines that fit within half the screen.
    RECT cell{};
    // LVM_GETITEMRECT reads from the left field which part of the row is wanted, and then
    // overwrites the rectangle with the answer.
    cell.left = LVIR_LABEL;
    ::SendMessageW(Item(kList), LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&cell));
    POINT at{cell.left + 20, (cell.top + cell.bottom) / 2};
    ::ClientToScreen(Item(kList), &at);
    ::SetCursorPos(at.x, at.y);
    ::SendMessageW(Item(kList), WM_MOUSEMOVE, 0, MAKELPARAM(cell.left + 20, at.y - cell.top));
    HWND hTip = nullptr;
    // The tip appears after a delay, so the loop pumps and looks again up to 60 times, 50 ms
    // apart: about three seconds before the test gives up.
    for (int nWait = 0; nWait < 60 && hTip == nullptr; ++nWait) {
        ::Sleep(50);
        Pump(Dlg());
        hTip = ::FindWindowExW(nullptr, nullptr, TOOLTIPS_CLASSW, nullptr);
        // Other tooltip windows may exist, so the search goes on until it finds a visible one that
        // this dialog owns.
        while (hTip != nullptr &&
               !(::GetWindow(hTip, GW_OWNER) == Dlg() && ::IsWindowVisible(hTip))) {
            hTip = ::FindWindowExW(nullptr, hTip, TOOLTIPS_CLASSW, nullptr);
        }
    }
    ASSERT_NE(hTip, nullptr) << "the row tip shows";
    std::u16string lines = Text(hTip);
    RECT work{};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    RECT tipRect{};
    ::GetWindowRect(hTip, &tipRect);
    // The limit is half the work area, with 16 pixels allowed on top.
    EXPECT_LE(tipRect.right - tipRect.left, (work.right - work.left) / 2 + 16);
    EXPECT_GE(tipRect.left, work.left);
    EXPECT_LE(tipRect.right, work.right) << "its end is on the screen";
    EXPECT_NE(lines.find(u'\n'), std::u16string::npos) << "in several lines";
    // With the added line breaks taken out, the tip has to equal the row, so wrapping may neither
    // lose nor add a character.
    std::erase(lines, u'\n');
    EXPECT_EQ(lines, longRow);

    // Both rows selected, then the mouse pressed on one and moved away with
    // the button held: the list starts a drag.
    Focus(Dlg(), Item(kList));
    PressCtrlKey(Dlg(), 'A');
    std::u16string text;
    std::vector<std::u16string> files;
    // Asks the data object for the text and the file list in turn, copying each before its medium
    // is released.
    SetDragHookForTesting([&](IDataObject* pData) {
        for (const CLIPFORMAT cf : {CLIPFORMAT{CF_UNICODETEXT}, CLIPFORMAT{CF_HDROP}}) {
            FORMATETC format{cf, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
            STGMEDIUM medium{};
            ASSERT_EQ(pData->GetData(&format, &medium), S_OK) << cf;
            if (cf == CF_UNICODETEXT) {
                text = static_cast<const char16_t*>(::GlobalLock(medium.hGlobal));
                ::GlobalUnlock(medium.hGlobal);
            } else {
                files = FilesOf(static_cast<HDROP>(medium.hGlobal));
            }
            ::ReleaseStgMedium(&medium);
        }
    });
    RECT rect{};
    rect.left = LVIR_LABEL;
    ::SendMessageW(Item(kList), LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&rect));
    // The press lands on row 0 at this height, and the move of 55 pixels across and 40 down is far
    // enough for the list to take it as a drag and not as a click.
    const int y = (rect.top + rect.bottom) / 2;
    ::SendMessageW(Item(kList), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(rect.left + 5, y));
    ::SendMessageW(Item(kList), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(rect.left + 60, y + 40));
    ::SendMessageW(Item(kList), WM_LBUTTONUP, 0, MAKELPARAM(rect.left + 60, y + 40));
    Pump(Dlg());
    SetDragHookForTesting(nullptr);
    // The tab and the override are carried as themselves, not as <HT> and <RLO>.
    EXPECT_EQ(text, tabbed + u"\r\n" + longRow + u"\r\n");
    EXPECT_EQ(files, (std::vector<std::u16string>{tabbed, longRow}));
}

// The same stand-ins as on Linux, from the one table; a huge row shows its
// start and an ellipsis, and a copy still carries every row whole.
TEST_F(DialogWin32Test, InvisibleCharactersShowStandInsAndAHugeRowItsStart) {
    CListCtrl& list = m_dlg.m_list;
    list.InsertColumn(0, u"Name", LVCFMT_LEFT, 100);
    std::u16string copied;
    for (const InvisibleName& name : InvisibleNames()) {
        list.InsertItem(list.GetItemCount(), name.text.c_str());
        // The expected copy grows with the rows, in the same order and with a line end after each.
        copied += name.text + u"\r\n";
    }
    const std::u16string huge(2'000'000, u'x');
    list.InsertItem(list.GetItemCount(), huge.c_str());
    copied += huge + u"\r\n";
    Pump(Dlg());
    for (int i = 0; i < static_cast<int>(InvisibleNames().size()); ++i) {
        SCOPED_TRACE(InvisibleNames()[i].label);
        EXPECT_EQ(ItemText(Item(kList), i, 0), InvisibleNames()[i].shown);
        EXPECT_EQ(list.GetItemText(i, 0).Std(), InvisibleNames()[i].text) << "stored exactly";
    }
    // The spare units leave room for the ellipsis and the terminator, and would also reveal a text
    // cut a little too late.
    std::u16string shown(kMaxShownUnits + 8, u'\0');
    LVITEMW item{};
    item.pszText = Wide(shown.data());
    item.cchTextMax = static_cast<int>(shown.size());
    // The huge row was inserted last, so its index equals the number of names before it.
    const auto nHuge = static_cast<WPARAM>(InvisibleNames().size());
    ::SendMessageW(Item(kList), LVM_GETITEMTEXTW, nHuge, reinterpret_cast<LPARAM>(&item));
    // The buffer is longer than the text, so it is cut at the terminator; otherwise the zeros
    // behind it would count in the comparison.
    shown.resize(shown.find(u'\0'));
    EXPECT_EQ(shown, std::u16string(kMaxShownUnits, u'x') + u"\u2026");

    Focus(Dlg(), Item(kList));
    PressCtrlKey(Dlg(), 'A');
    PressCtrlKey(Dlg(), 'C');
    // A failing EXPECT_EQ would print both texts, each more than two million units long.
    EXPECT_TRUE(ClipboardText() == copied) << "copied exactly";
}

// One rule on every platform: the two verbs the dialog asks for reach the
// shell, and any other is refused before anything is handed over.
TEST(ShellWin32Test, OnlyOpenAndExploreReachTheShell) {
    std::vector<std::u16string> requests;
    SetShellHookForTesting([&](const ShellRequest& request) {
        requests.push_back(request.strVerb.Std() + u"|" + request.strFile.Std());
    });
    EXPECT_GT(ShellExecuteW(nullptr, u"open", u"C:\\a b.txt", u"", u"", SW_SHOW), 32);
    EXPECT_GT(ShellExecuteW(nullptr, u"explore", u"C:\\t", u"", u"", SW_SHOW), 32);
    // A result of 31 is below the success limit, and the hook records nothing for this verb or for
    // "runas".
    EXPECT_EQ(ShellExecuteW(nullptr, u"print", u"C:\\a b.txt", u"", u"", SW_SHOW), 31);
    EXPECT_EQ(ShellExecuteW(nullptr, u"runas", u"C:\\a b.txt", u"", u"", SW_SHOW), 31);
    // An empty path fails as well, but only after the request has been made, so "open|" is the
    // third entry in the list.
    EXPECT_LE(ShellExecuteW(nullptr, u"open", u"", u"", u"", SW_SHOW), 32);
    // The hook refers to the local vector, so it is removed before the test returns.
    SetShellHookForTesting(nullptr);
    EXPECT_EQ(requests,
              (std::vector<std::u16string>{u"open|C:\\a b.txt", u"explore|C:\\t", u"open|"}));
}

} // namespace
