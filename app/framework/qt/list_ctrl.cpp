// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
#include "app/framework/list_ctrl.h"

#include <algorithm>

#include <QHeaderView>

#include "app/framework/qt/list_model.h"
#include "app/framework/qt/list_view.h"
#include "app/framework/qt/qt_window.h"

namespace {

std::u16string_view TextOrEmpty(const char16_t* pszText) {
    return pszText ? std::u16string_view(pszText) : std::u16string_view();
}

} // namespace

const CListRows& CHeaderCtrl::Rows() const {
    return m_model.Rows();
}

const CListRows& CListCtrl::Rows() const {
    return m_pModel->Rows();
}

BOOL CHeaderCtrl::SetItem(int nPos, const HDITEM* pItem) {
    if (pItem == nullptr || nPos < 0 || nPos >= m_model.ColumnCount()) {
        return FALSE;
    }
    if ((pItem->mask & HDI_TEXT) != 0) {
        m_model.SetHeading(nPos, TextOrEmpty(pItem->pszText));
    }
    return TRUE;
}

CListCtrl::CListCtrl() : m_pModel(std::make_unique<CListRowModel>()), m_header(*m_pModel) {}

CListCtrl::~CListCtrl() {
    if (m_pView) {
        m_pView->setModel(nullptr);
    }
}

void CListCtrl::AttachView(CListView* pView) {
    if (m_pView == pView) {
        return;
    }
    m_pView = pView;
    Attach(HwndFromWidget(pView));
    if (pView == nullptr) {
        return;
    }
    pView->setModel(m_pModel.get());
    QObject::connect(pView, &QObject::destroyed, m_pModel.get(), [this] {
        m_pView = nullptr;
        Attach(nullptr);
    });
    SetExtendedStyle(m_dwExStyle);
}

void CListCtrl::SettleView() const {
    m_pModel->Flush();
    if (m_pView) {
        m_pView->SettleGeometry();
    }
}

int CListCtrl::InsertColumn(int nCol, const char16_t* pszHeading, int /*nFormat*/, int nWidth) {
    if (nCol < 0) {
        return -1;
    }
    nCol = std::min(nCol, m_pModel->ColumnCount());
    m_pModel->InsertColumn(nCol, TextOrEmpty(pszHeading));
    if (nWidth >= 0) {
        SetColumnWidth(nCol, nWidth);
    }
    return nCol;
}

BOOL CListCtrl::DeleteColumn(int nCol) {
    if (nCol <= 0 || nCol >= m_pModel->ColumnCount()) {
        return FALSE;
    }
    m_pModel->RemoveColumn(nCol);
    return TRUE;
}

BOOL CListCtrl::SetColumnWidth(int nCol, int cx) {
    if (m_pView == nullptr || !IsColumn(nCol) || cx < 0) {
        return FALSE;
    }
    m_pView->setColumnWidth(nCol, cx);
    return TRUE;
}

int CListCtrl::GetColumnWidth(int nCol) const {
    if (m_pView == nullptr || !IsColumn(nCol)) {
        return 0;
    }
    return m_pView->columnWidth(nCol);
}

int CListCtrl::InsertItem(int nItem, const char16_t* pszText) {
    if (nItem < 0) {
        return -1;
    }
    nItem = std::min(nItem, m_pModel->RowCount());
    m_pModel->InsertRow(nItem, TextOrEmpty(pszText));
    if (m_pView && nItem <= m_pView->SelectionMark() && m_pView->SelectionMark() >= 0) {
        m_pView->SetSelectionMark(m_pView->SelectionMark() + 1);
    }
    return nItem;
}

BOOL CListCtrl::SetItemText(int nItem, int nSubItem, const char16_t* pszText) {
    if (!IsCell(nItem, nSubItem)) {
        return FALSE;
    }
    m_pModel->SetText(nItem, nSubItem, TextOrEmpty(pszText));
    return TRUE;
}

BOOL CListCtrl::DeleteAllItems() {
    m_pModel->RemoveAllRows();
    if (m_pView) {
        m_pView->SetSelectionMark(-1);
    }
    return TRUE;
}

int CListCtrl::GetSelectionMark() const {
    if (m_pView == nullptr) {
        return -1;
    }
    const int mark = m_pView->SelectionMark();
    return mark < m_pModel->RowCount() ? mark : -1;
}

DWORD CListCtrl::SetExtendedStyle(DWORD dwExStyle) {
    const DWORD previous = m_dwExStyle;
    m_dwExStyle = dwExStyle;
    if (m_pView) {
        m_pView->setShowGrid((dwExStyle & LVS_EX_GRIDLINES) != 0);
        m_pView->setSelectionBehavior((dwExStyle & LVS_EX_FULLROWSELECT) != 0
                                          ? QAbstractItemView::SelectRows
                                          : QAbstractItemView::SelectItems);
    }
    return previous;
}

void CListCtrl::GetClientRect(CRect* pRect) const {
    *pRect = CRect();
    if (m_pView == nullptr) {
        return;
    }
    SettleView();
    const QHeaderView* pHeader = m_pView->horizontalHeader();
    pRect->right = m_pView->viewport()->width();
    pRect->bottom = m_pView->viewport()->height() + (pHeader->isVisible() ? pHeader->height() : 0);
}

LRESULT CListCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == LVM_GETSELECTIONMARK) {
        return GetSelectionMark();
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
