// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// The rows of a CListCtrl on Win32, with what the owner-data list view has been told of them.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "app/framework/afx_types.h"
#include "app/framework/list_rows.h"

class CListCtrl;
class CListView;
struct tagNMHDR;

// The list view holds no texts: it knows only how many rows there are
// (nShown, brought up to date by the list before anything reads the
// control) and asks for the text of each row it paints. Column widths set
// before a view exists wait here until one is attached.
class CListRowModel : public CListRows {
public:
    CListView* m_pView = nullptr;
    int m_nShown = 0;
    bool m_bSyncPosted = false;
    std::vector<int> m_arrPendingWidths;
};

// Posted to the dialog with the list's control number once rows are
// appended, so that the count reaches the control after the burst.
inline constexpr unsigned kSyncListMessage = 0x8000 + 0x5A; // WM_APP + 0x5A

// Answers the list view's notifications about its rows, sent to the dialog:
// the texts it paints (LVN_GETDISPINFOW), the row its type-ahead looks for
// (LVN_ODFINDITEMW), Ctrl+A, Ctrl+C and Ctrl+Insert (LVN_KEYDOWN), and a drag
// of the selected rows (LVN_BEGINDRAG); a copy or drag of one run of rows
// (every row, or the rows from the selection mark to the focused row) asks
// the control nothing per row. False for any other; result is the
// notification's answer.
bool OnListNotify(CListCtrl& list, const tagNMHDR* pHeader, std::intptr_t& result);

// The list's own answer, on the same subclass as its row tip, to the keys
// that move the selection to one row (Up, Down, Home, End, Page Up, Page
// Down without Shift or Ctrl; with nothing selected, Up and Down select the
// row that shows the focus), to the same keys with Shift, and to a Shift+click
// far from the selection mark or on a large selection (the rows from the
// selection mark to the new focused row selected, the others cleared, or
// kept with Ctrl; the mark stays: after a click on row 3, Shift+End selects
// rows 3 to the last, then Shift+Home rows 0 to 3), to typing with Shift held
// (which moves the selection, as without it), and to a plain click that
// clears a large selection: each in time that does not grow with the rows,
// where the list view's own answer does under Wine, or with the list view's
// own answer held off from painting where only it can select a long run.
//
// The row tip: a tool tip of the dialog's own over the list hList, showing
// the whole text of the cell under the pointer as the list shows it, wrapped
// within half the screen's width, so a row its column cuts short can be read.
// (The list view's own info tip is not used: it shows nowhere under Wine,
// whose list view never asks for one.) The tip goes with the dialog.
void AttachRowTip(HWND hDlg, HWND hList);
// Answers the row tip's TTN_GETDISPINFOW; listOf finds the list of a list
// view's handle. False for any other notification.
bool OnRowTipNotify(const tagNMHDR* pHeader, const std::function<CListCtrl*(HWND)>& listOf);
