// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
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
    const CString text = list.GetItemText(nItem, nSubItem);
    return NeedsSafeDisplay(text.Std()) ? SafeDisplayText(text.Std()) : text.Std();
}

// The selected rows, as the control holds the selection.
CopiedRows SelectedRows(const CListCtrl& list) {
    const HWND hList = list.GetSafeHwnd();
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

bool IsHeld(int vk) {
    return ::GetKeyState(vk) < 0;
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
    case LVN_GETINFOTIPW: {
        // The whole text, also where the column cuts it short; the control's
        // buffer bounds it.
        const auto* pTip = reinterpret_cast<const NMLVGETINFOTIPW*>(pHeader);
        CopyText(Shown(list, pTip->iItem, pTip->iSubItem), pTip->pszText, pTip->cchTextMax);
        return true;
    }
    case LVN_ODFINDITEMW: {
        // Without an answer the control takes the 0 as "found row 0".
        const auto* pFind = reinterpret_cast<const NMLVFINDITEMW*>(pHeader);
        const LVFINDINFOW& find = pFind->lvfi;
        result = -1;
        if ((find.flags & (LVFI_STRING | LVFI_PARTIAL)) != 0 && find.psz != nullptr) {
            const int nRow = FindRowByPrefix(list.Rows(), Utf16(find.psz), pFind->iStart);
            const bool bWrapped = nRow >= 0 && nRow < pFind->iStart;
            const bool bExact = (find.flags & LVFI_PARTIAL) == 0;
            if (nRow >= 0 && !(bWrapped && (find.flags & LVFI_WRAP) == 0) &&
                !(bExact && list.GetItemText(nRow, 0).GetLength() !=
                                static_cast<int>(std::char_traits<wchar_t>::length(find.psz)))) {
                result = nRow;
            }
        }
        return true;
    }
    case LVN_KEYDOWN: {
        const auto* pKey = reinterpret_cast<const NMLVKEYDOWN*>(pHeader);
        if (!IsHeld(VK_CONTROL) || IsHeld(VK_MENU)) {
            return true;
        }
        if (pKey->wVKey == 'A') {
            LVITEMW item{};
            item.stateMask = LVIS_SELECTED;
            item.state = LVIS_SELECTED;
            ::SendMessageW(list.GetSafeHwnd(), LVM_SETITEMSTATE, static_cast<WPARAM>(-1),
                           reinterpret_cast<LPARAM>(&item));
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
