// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>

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

// Asks the list view for what it holds, straight from its window procedure:
// under Wine every subclass on the way (the dialog's, the row tip's) looks
// up its data with a call to the window system, which a walk over a million
// rows would pay on each step. Only for messages that read the control.
LRESULT AskList(HWND hList, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    const auto pProc = reinterpret_cast<WNDPROC>(::GetClassLongPtrW(hList, GCLP_WNDPROC));
    return ::CallWindowProcW(pProc, hList, message, wParam, lParam);
}

int NextItem(HWND hList, int nAfter, UINT uFlags) {
    return static_cast<int>(AskList(hList, LVM_GETNEXTITEM, static_cast<WPARAM>(nAfter), uFlags));
}

bool IsSelected(HWND hList, int nItem) {
    return AskList(hList, LVM_GETITEMSTATE, static_cast<WPARAM>(nItem), LVIS_SELECTED) != 0;
}

// The selection when a few questions tell it, as one run of rows, first and
// last: every row, or the rows from the selection mark to the focused row
// (as Ctrl+A, a click, a Shift key or a Shift+click leave it); {-1, -1} when
// none is selected, nullopt when the rows were picked apart (Ctrl+click).
std::optional<std::pair<int, int>> SelectedRun(HWND hList) {
    const auto nCount = static_cast<int>(AskList(hList, LVM_GETITEMCOUNT));
    const auto nSelected = static_cast<int>(AskList(hList, LVM_GETSELECTEDCOUNT));
    if (nSelected == 0) {
        return std::pair{-1, -1};
    }
    if (nSelected == nCount) {
        return std::pair{0, nCount - 1};
    }
    const auto nMark = static_cast<int>(AskList(hList, LVM_GETSELECTIONMARK));
    const int nFocus = NextItem(hList, -1, LVNI_FOCUSED);
    const int nEnd = nFocus >= 0 ? nFocus : nMark;
    const int nStart = nMark >= 0 && nMark < nCount ? nMark : nEnd;
    if (nEnd < 0) {
        return std::nullopt;
    }
    const int nFirst = std::min(nStart, nEnd);
    const int nLast = std::max(nStart, nEnd);
    if (nLast - nFirst + 1 != nSelected || !IsSelected(hList, nFirst) ||
        !IsSelected(hList, nLast)) {
        return std::nullopt;
    }
    // As many rows selected as the run holds, and none before or after it:
    // they are the run.
    if (nSelected > 2 && (NextItem(hList, -1, LVNI_SELECTED) != nFirst ||
                          NextItem(hList, nLast, LVNI_SELECTED) >= 0)) {
        return std::nullopt;
    }
    return std::pair{nFirst, nLast};
}

// The selected rows, as the control holds the selection.
CopiedRows SelectedRows(const CListCtrl& list) {
    const HWND hList = list.GetSafeHwnd();
    // A run, as Ctrl+A, a Shift key or a Shift+click leave the selection,
    // needs no walk over its rows.
    if (const auto run = SelectedRun(hList)) {
        return run->first < 0 ? CopiedRows{} : CopyRows(list.Rows(), {*run}, u"\r\n");
    }
    RowSpans spans;
    int nItem = -1;
    while ((nItem = NextItem(hList, nItem, LVNI_SELECTED)) >= 0) {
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

// How many rows a run holds: none for {-1, -1}.
int RunRows(std::pair<int, int> run) {
    return run.first < 0 ? 0 : run.second - run.first + 1;
}

// The rows of run that are not in other: none, one run or two.
RowSpans RunWithout(std::pair<int, int> run, std::pair<int, int> other) {
    RowSpans rest;
    if (run.first < 0) {
        return rest;
    }
    if (other.first < 0 || other.second < run.first || other.first > run.second) {
        rest.push_back(run);
        return rest;
    }
    if (run.first < other.first) {
        rest.emplace_back(run.first, other.first - 1);
    }
    if (other.second < run.second) {
        rest.emplace_back(other.second + 1, run.second);
    }
    return rest;
}

int SpansRows(const RowSpans& spans) {
    int nRows = 0;
    for (const auto& span : spans) {
        nRows += RunRows(span);
    }
    return nRows;
}

// The row a Shift key or click extends the selection from: the selection
// mark, or with none the focused row.
int SelectionAnchor(HWND hList, int nTarget) {
    const auto nCount = static_cast<int>(AskList(hList, LVM_GETITEMCOUNT));
    const auto nMark = static_cast<int>(AskList(hList, LVM_GETSELECTIONMARK));
    if (nMark >= 0 && nMark < nCount) {
        return nMark;
    }
    const int nFocus = NextItem(hList, -1, LVNI_FOCUSED);
    return nFocus >= 0 ? nFocus : nTarget;
}

// The selected rows outside range when there are a few, nullopt when there
// are more; run is the selection if SelectedRun knew it.
std::optional<RowSpans> FewSelectedOutside(HWND hList, std::pair<int, int> range,
                                           const std::optional<std::pair<int, int>>& run) {
    RowSpans outside;
    if (run) {
        outside = RunWithout(*run, range);
    } else if (AskList(hList, LVM_GETSELECTEDCOUNT) <= kFewSelected) {
        for (int nItem = -1; (nItem = NextItem(hList, nItem, LVNI_SELECTED)) >= 0;) {
            if (nItem < range.first || nItem > range.second) {
                outside.emplace_back(nItem, nItem);
            }
        }
    }
    if (SpansRows(outside) > kFewSelected) {
        return std::nullopt;
    }
    return outside;
}

void SetStates(HWND hList, const RowSpans& spans, UINT uState) {
    for (const auto& [nFirst, nLast] : spans) {
        for (int nItem = nFirst; nItem <= nLast; ++nItem) {
            SetState(hList, nItem, uState, LVIS_SELECTED);
        }
    }
}

// Extends the selection from its anchor to nTarget, which becomes the
// focused row, as Shift with a key or a click does: the rows between them
// selected and every other cleared, or kept with bKeepOthers (Ctrl held
// too); the selection mark stays. When that comes to a few rows' states or
// to every row selected, they are set here, in time that does not grow with
// the rows; otherwise listViewsOwn, the list view's own answer (which keeps a
// long run as a range, or under Wine selects it row by row), runs with the
// painting held off, starting from the same anchor, and rows kept apart that
// it cleared (as Wine's does) are selected again.
void ExtendSelection(HWND hList, int nTarget, bool bKeepOthers,
                     const std::function<void()>& listViewsOwn) {
    const auto nCount = static_cast<int>(AskList(hList, LVM_GETITEMCOUNT));
    const int nAnchor = SelectionAnchor(hList, nTarget);
    const std::pair range{std::min(nAnchor, nTarget), std::max(nAnchor, nTarget)};
    const std::pair every{0, nCount - 1};
    const auto run = SelectedRun(hList);
    RowSpans select;
    RowSpans clear;
    bool bEveryRow = range == every;
    if (run) {
        select = RunWithout(range, *run);
        if (bKeepOthers) {
            const RowSpans outside = RunWithout(every, range);
            bEveryRow = std::all_of(outside.begin(), outside.end(), [&](const auto& span) {
                return RunWithout(span, *run).empty();
            });
        } else {
            clear = RunWithout(*run, range);
        }
    } else {
        select.push_back(range);
    }
    // Rows picked apart, not kept, are cleared too, but which they are would
    // take a walk over the rows.
    const bool bUnknownClears = !run && !bKeepOthers;
    const int nChanges = SpansRows(select) + SpansRows(clear);
    if (bEveryRow && (bUnknownClears || nChanges > kFewSelected)) {
        WithoutRedraw(hList, [hList] { SetState(hList, -1, LVIS_SELECTED, LVIS_SELECTED); });
    } else if (!bUnknownClears && nChanges <= kFewSelected) {
        SetStates(hList, clear, 0);
        SetStates(hList, select, LVIS_SELECTED);
    } else {
        std::optional<RowSpans> kept;
        if (bKeepOthers) {
            kept = FewSelectedOutside(hList, range, run);
        }
        ::SendMessageW(hList, LVM_SETSELECTIONMARK, 0, nAnchor);
        WithoutRedraw(hList, [&] {
            listViewsOwn();
            if (kept) {
                SetStates(hList, *kept, LVIS_SELECTED);
            }
        });
        // Wine's Ctrl+Shift+click moves the mark to the row clicked.
        ::SendMessageW(hList, LVM_SETSELECTIONMARK, 0, nAnchor);
        return;
    }
    SetState(hList, nTarget, LVIS_FOCUSED, LVIS_FOCUSED);
    ::SendMessageW(hList, LVM_SETSELECTIONMARK, 0, nAnchor);
    ::SendMessageW(hList, LVM_ENSUREVISIBLE, static_cast<WPARAM>(nTarget), FALSE);
}

// Whether a Shift+click on nRow changes more than a few rows' states.
bool IsLongExtension(HWND hList, int nRow) {
    return AskList(hList, LVM_GETSELECTEDCOUNT) > kFewSelected ||
           std::abs(nRow - SelectionAnchor(hList, nRow)) > kFewSelected;
}

// The row under a point of the list's client area, -1 for none.
int RowAt(HWND hList, LPARAM lParam) {
    LVHITTESTINFO hit{};
    hit.pt = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    ::SendMessageW(hList, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
    return (hit.flags & LVHT_ONITEM) != 0 ? hit.iItem : -1;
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
        // does not. With Shift, a long run is still the list view's to
        // select, but without a repaint asked for each row.
        if (!AnyModifierHeld()) {
            if (const int nRow = RowForKey(hList, wParam); nRow >= 0) {
                SelectOnly(hList, nRow);
                return 0;
            }
        } else if (IsHeld(VK_SHIFT) && !IsHeld(VK_MENU)) {
            if (const int nRow = RowForKey(hList, wParam); nRow >= 0) {
                ExtendSelection(hList, nRow, IsHeld(VK_CONTROL),
                                [&] { ::DefSubclassProc(hList, message, wParam, lParam); });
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
        // A Shift+click far from the anchor, or on a large selection, as a
        // Shift key: no drag starts from it.
        if ((wParam & MK_SHIFT) != 0) {
            if (const int nRow = RowAt(hList, lParam); nRow >= 0 && IsLongExtension(hList, nRow)) {
                if (::GetFocus() != hList) {
                    ::SetFocus(hList);
                }
                ExtendSelection(hList, nRow, (wParam & MK_CONTROL) != 0,
                                [&] { ::DefSubclassProc(hList, message, wParam, lParam); });
                return 0;
            }
        }
        [[fallthrough]];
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
