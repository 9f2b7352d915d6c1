// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
#include "app/framework/list_ctrl.h"

#include <algorithm>

#include "app/framework/win32/controls.h"
#include "app/framework/win32/list_model.h"

namespace {

std::u16string_view TextOrEmpty(const char16_t* pszText) {
    return pszText ? std::u16string_view(pszText) : std::u16string_view();
}

} // namespace

const CListRows& CHeaderCtrl::Rows() const {
    return m_model;
}

const CListRows& CListCtrl::Rows() const {
    return *m_pModel;
}

BOOL CHeaderCtrl::SetItem(int nPos, const HDITEM* pItem) {
    if (pItem == nullptr || nPos < 0 || nPos >= m_model.ColumnCount()) {
        return FALSE;
    }
    if ((pItem->mask & HDI_TEXT) != 0) {
        m_model.SetHeading(nPos, TextOrEmpty(pItem->pszText));
        if (m_model.m_pView) {
            m_model.m_pView->SetColumnText(nPos, m_model.Heading(nPos).c_str());
        }
    }
    return TRUE;
}

CListCtrl::CListCtrl() : m_pModel(std::make_unique<CListRowModel>()), m_header(*m_pModel) {}

CListCtrl::~CListCtrl() = default;

void CListCtrl::AttachView(CListView* pView) {
    if (m_pView == pView) {
        return;
    }
    m_pView = pView;
    m_pModel->m_pView = pView;
    m_pModel->m_nShown = 0;
    m_pModel->m_bSyncPosted = false;
    Attach(pView ? pView->Handle() : nullptr);
    if (pView == nullptr) {
        return;
    }
    // Whatever was set before the control existed, the control now learns.
    for (int nCol = 0; nCol < m_pModel->ColumnCount(); ++nCol) {
        const auto& widths = m_pModel->m_arrPendingWidths;
        const int nWidth = nCol < static_cast<int>(widths.size()) ? widths[nCol] : -1;
        pView->InsertColumn(nCol, m_pModel->Heading(nCol).c_str(), LVCFMT_LEFT, nWidth);
    }
    m_pModel->m_arrPendingWidths.clear();
    SetExtendedStyle(m_dwExStyle);
    SettleView();
}

void CListCtrl::SettleView() const {
    m_pModel->m_bSyncPosted = false;
    if (m_pView && m_pModel->m_nShown != m_pModel->RowCount()) {
        m_pModel->m_nShown = m_pModel->RowCount();
        m_pView->SetItemCount(m_pModel->m_nShown);
    }
}

int CListCtrl::InsertColumn(int nCol, const char16_t* pszHeading, int nFormat, int nWidth) {
    if (nCol < 0) {
        return -1;
    }
    nCol = std::min(nCol, m_pModel->ColumnCount());
    m_pModel->InsertColumn(nCol, TextOrEmpty(pszHeading));
    if (m_pView) {
        m_pView->InsertColumn(nCol, m_pModel->Heading(nCol).c_str(), nFormat, nWidth);
    } else {
        auto& widths = m_pModel->m_arrPendingWidths;
        widths.resize(std::max<std::size_t>(widths.size(), nCol), -1);
        widths.insert(widths.begin() + nCol, nWidth);
    }
    return nCol;
}

BOOL CListCtrl::DeleteColumn(int nCol) {
    if (nCol <= 0 || nCol >= m_pModel->ColumnCount()) {
        return FALSE;
    }
    m_pModel->RemoveColumn(nCol);
    if (m_pView) {
        m_pView->DeleteColumn(nCol);
    }
    return TRUE;
}

BOOL CListCtrl::SetColumnWidth(int nCol, int cx) {
    if (m_pView == nullptr || !IsColumn(nCol) || cx < 0) {
        return FALSE;
    }
    return m_pView->SetColumnWidth(nCol, cx);
}

int CListCtrl::GetColumnWidth(int nCol) const {
    if (m_pView == nullptr || !IsColumn(nCol)) {
        return 0;
    }
    return m_pView->GetColumnWidth(nCol);
}

int CListCtrl::InsertItem(int nItem, const char16_t* pszText) {
    if (nItem < 0) {
        return -1;
    }
    nItem = std::min(nItem, m_pModel->RowCount());
    const bool bAppend = nItem == m_pModel->RowCount();
    m_pModel->InsertRow(nItem, TextOrEmpty(pszText));
    if (m_pView == nullptr) {
        return nItem;
    }
    if (!bAppend) {
        // The rows behind it move down, so everything shown may change.
        SettleView();
        ::InvalidateRect(m_pView->Handle(), nullptr, TRUE);
    } else if (!m_pModel->m_bSyncPosted) {
        // A burst of appends tells the control the count once, when the
        // dialog next reads its messages or the list is next asked.
        m_pModel->m_bSyncPosted = true;
        const HWND hList = m_pView->Handle();
        ::PostMessageW(::GetParent(hList), kSyncListMessage,
                       static_cast<WPARAM>(::GetDlgCtrlID(hList)), 0);
    }
    return nItem;
}

BOOL CListCtrl::SetItemText(int nItem, int nSubItem, const char16_t* pszText) {
    if (!IsCell(nItem, nSubItem)) {
        return FALSE;
    }
    m_pModel->SetText(nItem, nSubItem, TextOrEmpty(pszText));
    if (m_pView && nItem < m_pModel->m_nShown) {
        m_pView->RedrawItem(nItem);
    }
    return TRUE;
}

BOOL CListCtrl::DeleteAllItems() {
    m_pModel->RemoveAllRows();
    if (m_pView) {
        m_pView->DeleteAllItems();
    }
    m_pModel->m_nShown = 0;
    return TRUE;
}

int CListCtrl::GetSelectionMark() const {
    if (m_pView == nullptr) {
        return -1;
    }
    SettleView();
    const int nMark = m_pView->GetSelectionMark();
    return nMark < m_pModel->RowCount() ? nMark : -1;
}

DWORD CListCtrl::SetExtendedStyle(DWORD dwExStyle) {
    const DWORD previous = m_dwExStyle;
    m_dwExStyle = dwExStyle;
    if (m_pView) {
        m_pView->SetExtendedStyle(dwExStyle);
    }
    return previous;
}

void CListCtrl::GetClientRect(CRect* pRect) const {
    // The scroll bars depend on the rows, so the control must know them all.
    SettleView();
    CWnd::GetClientRect(pRect);
}

LRESULT CListCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    SettleView();
    return CWnd::WindowProc(message, wParam, lParam);
}
