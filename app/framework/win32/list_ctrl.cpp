// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
#include "app/framework/list_ctrl.h"

#include <algorithm>

#include "app/framework/win32/controls.h"
#include "app/framework/win32/list_model.h"

// Keeps a list's rows, columns and style in a model that works with or without a control, and
// passes changes on once AttachView supplies a view. The control is told only a row count, and
// m_nShown records the last one sent. Appends let that count lag behind the model and post one
// message; SettleView closes the gap, and must run before anything that depends on the control
// knowing all its rows.
const CListRows& CHeaderCtrl::Rows() const {
    return m_model;
}

const CListRows& CListCtrl::Rows() const {
    return *m_pModel;
}

void CHeaderCtrl::SetHeading(int nPos, std::u16string_view heading) {
    m_model.SetHeading(nPos, heading);
    if (m_model.m_pView) {
        // Passes the model's own string, since a string_view need not end in a null.
        m_model.m_pView->SetColumnText(nPos, m_model.Heading(nPos).c_str());
    }
}

// The header refers to the model, so m_pModel must be declared before m_header.
CListCtrl::CListCtrl() : m_pModel(std::make_unique<CListRowModel>()), m_header(*m_pModel) {}

CListCtrl::~CListCtrl() = default;

void CListCtrl::AttachView(CListView* pView) {
    if (m_pView == pView) {
        return;
    }
    m_pView = pView;
    m_pModel->m_pView = pView;
    // A new control knows of no rows, so counting from 0 makes SettleView below send the full
    // count.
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
    // Lowered even when the counts agree, so that the next append can post again.
    m_pModel->m_bSyncPosted = false;
    if (m_pView && m_pModel->m_nShown != m_pModel->RowCount()) {
        m_pModel->m_nShown = m_pModel->RowCount();
        m_pView->SetItemCount(m_pModel->m_nShown);
    }
}

void CListCtrl::InsertColumnAt(int nCol, std::u16string_view heading, int nFormat, int nWidth) {
    m_pModel->InsertColumn(nCol, heading);
    if (m_pView) {
        m_pView->InsertColumn(nCol, m_pModel->Heading(nCol).c_str(), nFormat, nWidth);
    } else {
        auto& widths = m_pModel->m_arrPendingWidths;
        // Fills the gap up to nCol with -1: a width of 80 for column 2 with nothing waiting gives
        // {-1, -1, 80}. nCol must not be negative.
        widths.resize(std::max<std::size_t>(widths.size(), nCol), -1);
        widths.insert(widths.begin() + nCol, nWidth);
    }
}

void CListCtrl::DeleteColumnAt(int nCol) {
    m_pModel->RemoveColumn(nCol);
    if (m_pView) {
        m_pView->DeleteColumn(nCol);
    }
}

BOOL CListCtrl::SetViewColumnWidth(int nCol, int cx) {
    // Needs an attached view; m_pView is not checked here.
    return m_pView->SetColumnWidth(nCol, cx);
}

int CListCtrl::ViewColumnWidth(int nCol) const {
    return m_pView->GetColumnWidth(nCol);
}

void CListCtrl::InsertItemAt(int nItem, std::u16string_view text) {
    // Must be worked out before the insert: with 5 rows, nItem 5 is an append, but afterwards the
    // count is 6.
    const bool bAppend = nItem == m_pModel->RowCount();
    m_pModel->InsertRow(nItem, text);
    if (m_pView == nullptr) {
        return;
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
}

void CListCtrl::SetItemTextAt(int nItem, int nSubItem, std::u16string_view text) {
    m_pModel->SetText(nItem, nSubItem, text);
    // A row the control has not been counted yet needs no redraw: with 3 shown, row 3 is skipped.
    if (m_pView && nItem < m_pModel->m_nShown) {
        m_pView->RedrawItem(nItem);
    }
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
    // A mark past the last row counts as none: with 4 rows, a mark of 4 gives -1.
    return nMark < m_pModel->RowCount() ? nMark : -1;
}

DWORD CListCtrl::SetExtendedStyle(DWORD dwExStyle) {
    const DWORD previous = m_dwExStyle;
    // Kept even without a view, for AttachView to send later.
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
    // Brings the count up to date first, so a message about the rows sees them all.
    SettleView();
    return CWnd::WindowProc(message, wParam, lParam);
}
