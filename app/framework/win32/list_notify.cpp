// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
#include <algorithm>
#include <cstring>

#include "app/framework/display_text.h"
#include "app/framework/list_copy.h"
#include "app/framework/list_ctrl.h"
#include "app/framework/list_rows.h"
#include "app/framework/win32/data_object.h"
#include "app/framework/win32/list_model.h"

namespace {

void CopyText(const std::u16string& text, wchar_t* pszBuffer, int cchBuffer) {
    if (pszBuffer == nullptr || cchBuffer <= 0) {
        return;
    }
    const std::size_t nUnits = std::min(text.size(), static_cast<std::size_t>(cchBuffer - 1));
    std::memcpy(pszBuffer, text.data(), nUnits * sizeof(char16_t));
    pszBuffer[nUnits] = L'\0';
}

// What is painted shows every character; the row keeps its text.
std::u16string Shown(const CListCtrl& list, int nItem, int nSubItem) {
    const CListRows& rows = list.Rows();
    const bool bCell =
        nItem >= 0 && nItem < rows.RowCount() && nSubItem >= 0 && nSubItem < rows.ColumnCount();
    return bCell ? ShownCellText(rows, nItem, nSubItem) : std::u16string();
}

// The selected rows, as the control holds the selection.
CopiedRows SelectedRows(const CListCtrl& list) {
    const HWND hList = list.GetSafeHwnd();
    // Every row selected (Ctrl+A) needs no walk over them, each step of
    // which is a message to the control.
    const int nCount = list.GetItemCount();
    if (nCount > 0 && ::SendMessageW(hList, LVM_GETSELECTEDCOUNT, 0, 0) == nCount) {
        return CopyRows(list.Rows(), {{0, nCount - 1}}, u"\r\n");
    }
    RowSpans spans;
    int nItem = -1;
    while ((nItem = static_cast<int>(::SendMessageW(
                hList, LVM_GETNEXTITEM, static_cast<WPARAM>(nItem), LVNI_SELECTED))) >= 0) {
        if (!spans.empty() && spans.back().second + 1 == nItem) {
            spans.back().second = nItem;
        } else {
            spans.emplace_back(nItem, nItem);
        }
    }
    return CopyRows(list.Rows(), MergeRowSpans(std::move(spans)), u"\r\n");
}

// The row that LVN_ODFINDITEM asks for, as a list that holds its own rows
// finds it: from iStart on, the first whose text as shown starts with psz
// (LVFI_PARTIAL) or is psz (LVFI_STRING alone), compared without regard to
// case, going on from row 0 only with LVFI_WRAP; -1 when none is.
int FindRequestedRow(const CListCtrl& list, const NMLVFINDITEMW& request) {
    const LVFINDINFOW& find = request.lvfi;
    const int nCount = list.GetItemCount();
    if ((find.flags & (LVFI_STRING | LVFI_PARTIAL)) == 0 || find.psz == nullptr || nCount == 0) {
        return -1;
    }
    const std::u16string text = Utf16(find.psz);
    const bool bExact = (find.flags & LVFI_PARTIAL) == 0;
    const int nStart = request.iStart < 0 || request.iStart >= nCount ? 0 : request.iStart;
    // An exact search goes on past the rows that only start with the text;
    // each step lies further round from nStart, so it ends within one round.
    int nDistance = -1;
    for (int nFrom = nStart;;) {
        const int nRow = FindRowByPrefix(list.Rows(), text, nFrom);
        const int nAhead = (nRow - nStart + nCount) % nCount;
        if (nRow < 0 || nAhead <= nDistance || (nRow < nStart && (find.flags & LVFI_WRAP) == 0)) {
            return -1;
        }
        if (!bExact || Shown(list, nRow, 0).size() == text.size()) {
            return nRow;
        }
        nDistance = nAhead;
        nFrom = (nRow + 1) % nCount;
    }
}

bool IsHeld(int vk) {
    return ::GetKeyState(vk) < 0;
}

// Runs change with the list's painting held off, then repaints it once: a
// change of every row's state otherwise has the list view invalidate each
// row's rectangle apart, a call to the window system per row under Wine.
template <class Change> void WithoutRedraw(HWND hList, Change change) {
    ::SendMessageW(hList, WM_SETREDRAW, FALSE, 0);
    change();
    ::SendMessageW(hList, WM_SETREDRAW, TRUE, 0);
    ::InvalidateRect(hList, nullptr, TRUE);
}

} // namespace

bool OnListNotify(CListCtrl& list, const tagNMHDR* pHeader, std::intptr_t& result) {
    result = 0;
    switch (pHeader->code) {
    case LVN_GETDISPINFOW: {
        const auto* pInfo = reinterpret_cast<const NMLVDISPINFOW*>(pHeader);
        if ((pInfo->item.mask & LVIF_TEXT) != 0) {
            CopyText(Shown(list, pInfo->item.iItem, pInfo->item.iSubItem), pInfo->item.pszText,
                     pInfo->item.cchTextMax);
        }
        return true;
    }
    case LVN_ODFINDITEMW:
        // Without an answer the control takes the 0 as "found row 0".
        result = FindRequestedRow(list, *reinterpret_cast<const NMLVFINDITEMW*>(pHeader));
        return true;
    case LVN_KEYDOWN: {
        const auto* pKey = reinterpret_cast<const NMLVKEYDOWN*>(pHeader);
        if (!IsHeld(VK_CONTROL) || IsHeld(VK_MENU)) {
            return true;
        }
        if (pKey->wVKey == 'A') {
            LVITEMW item{};
            item.stateMask = LVIS_SELECTED;
            item.state = LVIS_SELECTED;
            WithoutRedraw(list.GetSafeHwnd(), [&] {
                ::SendMessageW(list.GetSafeHwnd(), LVM_SETITEMSTATE, static_cast<WPARAM>(-1),
                               reinterpret_cast<LPARAM>(&item));
            });
        } else if (pKey->wVKey == 'C' || pKey->wVKey == VK_INSERT) {
            const CopiedRows rows = SelectedRows(list);
            if (!rows.strText.empty()) {
                CopyRowsToClipboard(list.GetSafeHwnd(), rows);
            }
        }
        return true;
    }
    case LVN_BEGINDRAG: {
        const CopiedRows rows = SelectedRows(list);
        if (!rows.strText.empty()) {
            DragRows(rows);
        }
        return true;
    }
    default:
        return false;
    }
}

namespace {

constexpr UINT_PTR kRowTipSubclass = 0x5A71;
// The window property of a list view that holds its RowTip.
constexpr wchar_t kRowTipProperty[] = L"ZendrelRowTip";

// What the row tip of one list knows: its window, the cell the pointer was
// last over, and the text it shows (which must outlive the notification).
struct RowTip {
    HWND hTip;
    int nRow = -1;
    int nCol = -1;
    std::u16string strText;
};

// The cell under the pointer, as row and column, -1 for none.
std::pair<int, int> CellUnder(HWND hList, POINT pt) {
    LVHITTESTINFO hit{};
    hit.pt = pt;
    ::SendMessageW(hList, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit));
    if ((hit.flags & LVHT_ONITEM) == 0 || hit.iItem < 0) {
        return {-1, -1};
    }
    return {hit.iItem, hit.iSubItem};
}

// Half the work area's width: the widest a tip's line gets.
int TipWidth() {
    RECT work{};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    return (work.right - work.left) / 2;
}

// text in lines that each fit within the tip, broken anywhere (but never
// inside a surrogate pair): the tip itself breaks only between words, and a
// path is often one long word whose end would be off the screen.
std::u16string WrapForTip(HWND hTip, const std::u16string& text) {
    const HDC hdc = ::GetDC(hTip);
    if (hdc == nullptr) {
        return text;
    }
    const auto hFont = reinterpret_cast<HFONT>(::SendMessageW(hTip, WM_GETFONT, 0, 0));
    const HGDIOBJ hPrevious = hFont ? ::SelectObject(hdc, hFont) : nullptr;
    // What the tip's margins leave of its width.
    const int cxLine = std::max(TipWidth() - 16, 32);
    std::u16string wrapped;
    std::size_t nStart = 0;
    while (nStart < text.size()) {
        const std::size_t nLeft = text.size() - nStart;
        INT nFit = 0;
        SIZE size{};
        ::GetTextExtentExPointW(hdc, Wide(text.data() + nStart), static_cast<int>(nLeft), cxLine,
                                &nFit, nullptr, &size);
        auto nTake = static_cast<std::size_t>(std::max(nFit, 1));
        if (nTake < nLeft && (text[nStart + nTake - 1] & 0xFC00) == 0xD800) {
            nTake = nTake > 1 ? nTake - 1 : 2;
        }
        wrapped.append(text, nStart, nTake);
        nStart += nTake;
        if (nStart < text.size()) {
            wrapped += u'\n';
        }
    }
    if (hPrevious != nullptr) {
        ::SelectObject(hdc, hPrevious);
    }
    ::ReleaseDC(hTip, hdc);
    return wrapped;
}

// Above this many selected rows, clearing the selection goes with the
// list's painting held off (see WithoutRedraw).
constexpr int kFewSelected = 64;

// The row a key that moves the selection leads to from the focused row,
// as the list view's own keys go; -1 for a key that moves nothing here.
int RowForKey(HWND hList, WPARAM vk) {
    const auto nCount = static_cast<int>(::SendMessageW(hList, LVM_GETITEMCOUNT, 0, 0));
    if (nCount == 0) {
        return -1;
    }
    const auto nFocus = static_cast<int>(
        ::SendMessageW(hList, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
    const auto nTop = static_cast<int>(::SendMessageW(hList, LVM_GETTOPINDEX, 0, 0));
    const int nPage =
        std::max(static_cast<int>(::SendMessageW(hList, LVM_GETCOUNTPERPAGE, 0, 0)), 1);
    int nRow = -1;
    switch (vk) {
    case VK_UP:
    case VK_DOWN:
        // With nothing selected (the list just entered), the row that shows
        // the focus is selected first, not its neighbour, as on Linux.
        if (nFocus < 0 || ::SendMessageW(hList, LVM_GETSELECTEDCOUNT, 0, 0) == 0) {
            nRow = std::max(nFocus, 0);
        } else {
            nRow = vk == VK_UP ? nFocus - 1 : nFocus + 1;
        }
        break;
    case VK_HOME:
        nRow = 0;
        break;
    case VK_END:
        nRow = nCount - 1;
        break;
    case VK_PRIOR:
        // To the top of the page, and from there a page up.
        nRow = nFocus == nTop ? nTop - nPage + 1 : nTop;
        break;
    case VK_NEXT:
        // To the bottom of the page, and from there a page down.
        nRow = nFocus == nTop + nPage - 1 ? nFocus + nPage - 1 : nTop + nPage - 1;
        break;
    default:
        return -1;
    }
    return std::clamp(nRow, 0, nCount - 1);
}

void SetState(HWND hList, int nItem, UINT uState, UINT uMask) {
    LVITEMW item{};
    item.stateMask = uMask;
    item.state = uState;
    ::SendMessageW(hList, LVM_SETITEMSTATE, static_cast<WPARAM>(nItem),
                   reinterpret_cast<LPARAM>(&item));
}

// Clears the selection as the list view's own clear would, but in time
// that does not grow with the rows.
void ClearSelection(HWND hList) {
    const auto nSelected = static_cast<int>(::SendMessageW(hList, LVM_GETSELECTEDCOUNT, 0, 0));
    if (nSelected > kFewSelected) {
        WithoutRedraw(hList, [hList] { SetState(hList, -1, 0, LVIS_SELECTED); });
        return;
    }
    for (int i = 0; i < nSelected; ++i) {
        const auto nItem = static_cast<int>(
            ::SendMessageW(hList, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
        if (nItem < 0) {
            break;
        }
        SetState(hList, nItem, 0, LVIS_SELECTED);
    }
}

// Selects nRow alone and makes it the focused row and the selection mark,
// in view: what a key without Shift or Ctrl does.
void SelectOnly(HWND hList, int nRow) {
    ClearSelection(hList);
    SetState(hList, nRow, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    ::SendMessageW(hList, LVM_SETSELECTIONMARK, 0, nRow);
    ::SendMessageW(hList, LVM_ENSUREVISIBLE, static_cast<WPARAM>(nRow), FALSE);
}

bool AnyModifierHeld() {
    return IsHeld(VK_SHIFT) || IsHeld(VK_CONTROL) || IsHeld(VK_MENU);
}

LRESULT CALLBACK RowTipProc(HWND hList, UINT message, WPARAM wParam, LPARAM lParam,
                            UINT_PTR /*nId*/, DWORD_PTR pData) {
    auto* pTip = reinterpret_cast<RowTip*>(pData);
    switch (message) {
    case WM_KEYDOWN:
        // The list view's own answer to these keys takes time in proportion
        // to the rows under Wine; the same move made of single rows' states
        // does not.
        if (!AnyModifierHeld()) {
            if (const int nRow = RowForKey(hList, wParam); nRow >= 0) {
                SelectOnly(hList, nRow);
                return 0;
            }
        }
        break;
    case WM_CHAR:
        // Typing moves the selection to the row found, Shift (for a capital)
        // or not: the list view would take a held Shift as extending it.
        if (wParam >= 0x20 && IsHeld(VK_SHIFT) && !IsHeld(VK_CONTROL)) {
            BYTE keys[256] = {};
            ::GetKeyboardState(keys);
            const BYTE shift = keys[VK_SHIFT];
            const BYTE left = keys[VK_LSHIFT];
            const BYTE right = keys[VK_RSHIFT];
            keys[VK_SHIFT] = keys[VK_LSHIFT] = keys[VK_RSHIFT] = 0;
            ::SetKeyboardState(keys);
            const LRESULT result = ::DefSubclassProc(hList, message, wParam, lParam);
            ::GetKeyboardState(keys);
            keys[VK_SHIFT] = shift;
            keys[VK_LSHIFT] = left;
            keys[VK_RSHIFT] = right;
            ::SetKeyboardState(keys);
            return result;
        }
        break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
        // A plain click clears a large selection: held off from painting,
        // so that each row's repaint is not asked for apart.
        if ((wParam & (MK_SHIFT | MK_CONTROL)) == 0 &&
            ::SendMessageW(hList, LVM_GETSELECTEDCOUNT, 0, 0) > kFewSelected) {
            LRESULT result = 0;
            WithoutRedraw(hList,
                          [&] { result = ::DefSubclassProc(hList, message, wParam, lParam); });
            return result;
        }
        break;
    default:
        break;
    }
    if (message == WM_MOUSEMOVE) {
        const POINT pt{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        const auto [nRow, nCol] = CellUnder(hList, pt);
        if (nRow != pTip->nRow || nCol != pTip->nCol) {
            // Another cell: the tip goes, and asks for the new text when it
            // shows again.
            pTip->nRow = nRow;
            pTip->nCol = nCol;
            ::SendMessageW(pTip->hTip, TTM_POP, 0, 0);
        }
    } else if (message == WM_NCDESTROY) {
        ::RemoveWindowSubclass(hList, &RowTipProc, kRowTipSubclass);
        ::RemovePropW(hList, kRowTipProperty);
        delete pTip;
    }
    return ::DefSubclassProc(hList, message, wParam, lParam);
}

} // namespace

void AttachRowTip(HWND hDlg, HWND hList) {
    const HWND hTip = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                                        WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT,
                                        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hDlg, nullptr,
                                        ::GetModuleHandleW(nullptr), nullptr);
    if (hTip == nullptr) {
        return;
    }
    TOOLINFOW tool{};
    tool.cbSize = sizeof(tool);
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = hDlg;
    tool.uId = reinterpret_cast<UINT_PTR>(hList);
    tool.lpszText = LPSTR_TEXTCALLBACKW;
    ::SendMessageW(hTip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    // A tip of several lines needs a width to keep them to.
    ::SendMessageW(hTip, TTM_SETMAXTIPWIDTH, 0, TipWidth());
    auto* pTip = new RowTip{hTip, -1, -1, {}};
    ::SetPropW(hList, kRowTipProperty, pTip);
    ::SetWindowSubclass(hList, &RowTipProc, kRowTipSubclass, reinterpret_cast<DWORD_PTR>(pTip));
}

bool OnRowTipNotify(const tagNMHDR* pHeader, const std::function<CListCtrl*(HWND)>& listOf) {
    if (pHeader->code != TTN_GETDISPINFOW) {
        return false;
    }
    auto* pInfo = reinterpret_cast<NMTTDISPINFOW*>(const_cast<tagNMHDR*>(pHeader));
    const auto hList = reinterpret_cast<HWND>(pInfo->hdr.idFrom);
    if ((pInfo->uFlags & TTF_IDISHWND) == 0) {
        return false;
    }
    CListCtrl* pList = listOf(hList);
    auto* pTip = static_cast<RowTip*>(::GetPropW(hList, kRowTipProperty));
    if (pList == nullptr || pTip == nullptr) {
        return false;
    }
    POINT pt{};
    ::GetCursorPos(&pt);
    ::ScreenToClient(hList, &pt);
    const auto [nRow, nCol] = CellUnder(hList, pt);
    pTip->nRow = nRow;
    pTip->nCol = nCol;
    // No cell, no tip: an empty text shows none.
    pTip->strText =
        nRow >= 0 ? WrapForTip(pTip->hTip, Shown(*pList, nRow, nCol)) : std::u16string();
    pInfo->lpszText = Wide(pTip->strText.data());
    pInfo->szText[0] = L'\0';
    pInfo->hinst = nullptr;
    return true;
}
