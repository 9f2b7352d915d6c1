// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// The rows of a CListCtrl on Win32, with what the owner-data list view has been told of them.
#pragma once

#include <vector>

#include "app/framework/list_rows.h"

class CListView;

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
