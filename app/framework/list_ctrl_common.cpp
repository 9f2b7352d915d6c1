// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
#include <algorithm>

#include "app/framework/list_ctrl.h"
#include "app/framework/list_rows.h"

int CHeaderCtrl::GetItemCount() const {
    return Rows().ColumnCount();
}

BOOL CHeaderCtrl::GetItem(int nPos, HDITEM* pItem) const {
    if (pItem == nullptr || nPos < 0 || nPos >= Rows().ColumnCount()) {
        return FALSE;
    }
    if ((pItem->mask & HDI_TEXT) != 0 && pItem->pszText != nullptr && pItem->cchTextMax > 0) {
        const std::u16string& heading = Rows().Heading(nPos);
        const std::size_t units =
            std::min(heading.size(), static_cast<std::size_t>(pItem->cchTextMax - 1));
        std::copy_n(heading.data(), units, pItem->pszText);
        pItem->pszText[units] = u'\0';
    }
    return TRUE;
}

bool CListCtrl::IsColumn(int nCol) const {
    return nCol >= 0 && nCol < Rows().ColumnCount();
}

bool CListCtrl::IsCell(int nItem, int nSubItem) const {
    return nItem >= 0 && nItem < Rows().RowCount() && IsColumn(nSubItem);
}

CString CListCtrl::GetItemText(int nItem, int nSubItem) const {
    return IsCell(nItem, nSubItem) ? CString(Rows().Text(nItem, nSubItem)) : CString();
}

int CListCtrl::GetItemCount() const {
    return Rows().RowCount();
}

int CListCtrl::GetColumnCount() const {
    return Rows().ColumnCount();
}
