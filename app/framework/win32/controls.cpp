// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
#include "app/framework/win32/controls.h"

#include "app/framework/win32/accessible.h"

LRESULT CControl::Send(UINT message, WPARAM wParam, LPARAM lParam) const {
    return m_hWnd ? ::SendMessageW(m_hWnd, message, wParam, lParam) : 0;
}

// A null handle gives length 0 and no copied characters, so the result is an empty string.
std::u16string CControl::GetText() const {
    const auto nLength = static_cast<std::size_t>(Send(WM_GETTEXTLENGTH));
    // The extra unit is for the NUL that WM_GETTEXT writes and leaves out of its count: "abc"
    // gives a length of 3, a buffer of 4 and a count of 3, and the resize drops the NUL.
    std::u16string text(nLength + 1, u'\0');
    const auto nCopied = static_cast<std::size_t>(
        Send(WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data())));
    text.resize(std::min(nCopied, nLength));
    return text;
}

void CControl::SetText(const char16_t* pszText) const {
    Send(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(pszText ? pszText : u""));
}

void CListView::InsertColumn(int nCol, const char16_t* pszHeading, int nFormat, int nWidth) const {
    LVCOLUMNW column{};
    column.mask = LVCF_FMT | LVCF_TEXT | LVCF_SUBITEM;
    column.fmt = nFormat;
    column.pszText = const_cast<wchar_t*>(Wide(pszHeading ? pszHeading : u""));
    column.iSubItem = nCol;
    // A negative width leaves LVCF_WIDTH out, so the control picks its own; 0 is passed on as a
    // real width.
    if (nWidth >= 0) {
        column.mask |= LVCF_WIDTH;
        column.cx = nWidth;
    }
    Send(LVM_INSERTCOLUMNW, static_cast<WPARAM>(nCol), reinterpret_cast<LPARAM>(&column));
    // The heading is read back from the control, so this follows the insertion; a column inserted
    // at 0 becomes the first.
    NameListByFirstHeading(Handle());
}

void CListView::DeleteColumn(int nCol) const {
    Send(LVM_DELETECOLUMN, static_cast<WPARAM>(nCol));
    // With column 0 gone, the next column's heading becomes the name.
    NameListByFirstHeading(Handle());
}

void CListView::SetColumnText(int nCol, const char16_t* pszHeading) const {
    LVCOLUMNW column{};
    // With LVCF_TEXT alone, the column keeps its width and alignment.
    column.mask = LVCF_TEXT;
    column.pszText = const_cast<wchar_t*>(Wide(pszHeading ? pszHeading : u""));
    Send(LVM_SETCOLUMNW, static_cast<WPARAM>(nCol), reinterpret_cast<LPARAM>(&column));
    NameListByFirstHeading(Handle());
}

int CListView::GetFocusedItem() const {
    // The search starts after the given index, so -1 takes in row 0.
    return static_cast<int>(Send(LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
}

void CListView::FocusItem(int nItem) const {
    // Moving the focus alone leaves the selection as it is, and the
    // selection mark too, which the control would otherwise set.
    const int nMark = GetSelectionMark();
    LVITEMW item{};
    // The state mask limits the change to the focus bit, so a selected row stays selected.
    item.stateMask = LVIS_FOCUSED;
    item.state = LVIS_FOCUSED;
    Send(LVM_SETITEMSTATE, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(&item));
    Send(LVM_SETSELECTIONMARK, 0, nMark);
}

int CListView::GetItemCount() const {
    return static_cast<int>(Send(LVM_GETITEMCOUNT));
}

BOOL CListView::SetColumnWidth(int nCol, int cx) const {
    // Only the low 16 bits of cx travel: 65536 would arrive as 0.
    return static_cast<BOOL>(
        Send(LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(nCol), MAKELPARAM(cx, 0)));
}

int CListView::GetColumnWidth(int nCol) const {
    return static_cast<int>(Send(LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(nCol)));
}

void CListView::SetItemCount(int nCount) const {
    Send(LVM_SETITEMCOUNT, static_cast<WPARAM>(nCount), LVSICF_NOSCROLL);
}

void CListView::RedrawItem(int nItem) const {
    // The message takes a first and a last row, both included, so the same index twice means one
    // row.
    Send(LVM_REDRAWITEMS, static_cast<WPARAM>(nItem), nItem);
}

void CListView::SetExtendedStyle(DWORD dwExStyle) const {
    // A mask of 0 sets every extended style bit as given.
    Send(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, static_cast<LPARAM>(dwExStyle));
}
