// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
#include <algorithm>

#include "app/framework/list_ctrl.h"
#include "app/framework/list_rows.h"

namespace {

// A string view must not be built from a null pointer, so null becomes the empty text here. Other
// text is read up to its first NUL.
std::u16string_view TextOrEmpty(const char16_t* pszText) {
    return pszText ? std::u16string_view(pszText) : std::u16string_view();
}

} // namespace

int CHeaderCtrl::GetItemCount() const {
    return Rows().ColumnCount();
}

// A mask without HDI_TEXT is accepted and changes nothing; a null pszText with it clears the
// heading.
BOOL CHeaderCtrl::SetItem(int nPos, const HDITEM* pItem) {
    if (pItem == nullptr || nPos < 0 || nPos >= Rows().ColumnCount()) {
        return FALSE;
    }
    if ((pItem->mask & HDI_TEXT) != 0) {
        SetHeading(nPos, TextOrEmpty(pItem->pszText));
    }
    return TRUE;
}

BOOL CHeaderCtrl::GetItem(int nPos, HDITEM* pItem) const {
    if (pItem == nullptr || nPos < 0 || nPos >= Rows().ColumnCount()) {
        return FALSE;
    }
    // Without a usable buffer nothing is written, yet the call still gives TRUE because the column
    // exists.
    if ((pItem->mask & HDI_TEXT) != 0 && pItem->pszText != nullptr && pItem->cchTextMax > 0) {
        const std::u16string& heading = Rows().Heading(nPos);
        // One unit is held back for the NUL: a cchTextMax of 5 turns "Folder" into "Fold", and 1
        // leaves just the NUL. The test above keeps cchTextMax - 1 from going negative before the
        // cast.
        const std::size_t units =
            std::min(heading.size(), static_cast<std::size_t>(pItem->cchTextMax - 1));
        std::copy_n(heading.data(), units, pItem->pszText);
        pItem->pszText[units] = u'\0';
    }
    return TRUE;
}

int CListCtrl::InsertColumn(int nCol, const char16_t* pszHeading, int nFormat, int nWidth) {
    if (nCol < 0) {
        return -1;
    }
    // An index past the end appends: with two columns, 9 becomes 2, which is also what the caller
    // gets back.
    nCol = std::min(nCol, GetColumnCount());
    InsertColumnAt(nCol, TextOrEmpty(pszHeading), nFormat, nWidth);
    return nCol;
}

BOOL CListCtrl::DeleteColumn(int nCol) {
    // Zero is refused along with negative indexes, since column 0 carries the rows.
    if (nCol <= 0 || nCol >= GetColumnCount()) {
        return FALSE;
    }
    DeleteColumnAt(nCol);
    return TRUE;
}

BOOL CListCtrl::SetColumnWidth(int nCol, int cx) {
    // Widths belong to the view, so before AttachView there is nothing to set and the call fails.
    if (m_pView == nullptr || !IsColumn(nCol) || cx < 0) {
        return FALSE;
    }
    return SetViewColumnWidth(nCol, cx);
}

int CListCtrl::GetColumnWidth(int nCol) const {
    if (m_pView == nullptr || !IsColumn(nCol)) {
        return 0;
    }
    return ViewColumnWidth(nCol);
}

int CListCtrl::InsertItem(int nItem, const char16_t* pszText) {
    return InsertItem(nItem, TextOrEmpty(pszText));
}

int CListCtrl::InsertItem(int nItem, const CString& text) {
    // The view takes its length from the string, so a NUL inside the text does not end it as it
    // does in the pointer overload.
    return InsertItem(nItem, std::u16string_view(text.Std()));
}

// The other two overloads end here, so this is the one place where a row index is checked and
// clamped.
int CListCtrl::InsertItem(int nItem, std::u16string_view text) {
    if (nItem < 0) {
        return -1;
    }
    nItem = std::min(nItem, GetItemCount());
    InsertItemAt(nItem, text);
    return nItem;
}

BOOL CListCtrl::SetItemText(int nItem, int nSubItem, const char16_t* pszText) {
    if (!IsCell(nItem, nSubItem)) {
        return FALSE;
    }
    SetItemTextAt(nItem, nSubItem, TextOrEmpty(pszText));
    return TRUE;
}

bool CListCtrl::IsColumn(int nCol) const {
    return nCol >= 0 && nCol < Rows().ColumnCount();
}

// SetItemText and GetItemText both rely on this test, as the storage behind them is indexed
// without a further check.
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
