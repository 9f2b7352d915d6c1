// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
#include "app/framework/list_ctrl.h"

#include <algorithm>

#include <QHeaderView>
#include <QScrollBar>

#include "app/framework/qt/list_model.h"
#include "app/framework/qt/list_view.h"
#include "app/framework/qt/qt_window.h"

// Keeps a report list's rows in a model the control owns and shows them through a Qt view that may
// be attached later. Edits go to the model, which notifies the view; the view supplies column
// widths, the selection mark and geometry. The header works on the same model, so a heading has
// one home. Reading or setting a width in the view needs an attached view.
const CListRows& CHeaderCtrl::Rows() const {
    return m_model.Rows();
}

const CListRows& CListCtrl::Rows() const {
    return m_pModel->Rows();
}

void CHeaderCtrl::SetHeading(int nPos, std::u16string_view heading) {
    m_model.SetHeading(nPos, heading);
}

// Members initialise in declaration order, so m_pModel must be declared before m_header, which is
// built from it.
CListCtrl::CListCtrl() : m_pModel(std::make_unique<CListRowModel>()), m_header(*m_pModel) {}

CListCtrl::~CListCtrl() {
    if (m_pView) {
        m_pView->setModel(nullptr);
    }
}

void CListCtrl::AttachView(CListView* pView) {
    // Attaching the same view again would connect destroyed twice and, through setModel, reset the
    // selection mark.
    if (m_pView == pView) {
        return;
    }
    m_pView = pView;
    Attach(HwndFromWidget(pView));
    if (pView == nullptr) {
        return;
    }
    pView->setModel(m_pModel.get());
    // The model is the connection's context, so the lambda, which captures this, is disconnected
    // once the model is gone.
    QObject::connect(pView, &QObject::destroyed, m_pModel.get(), [this] {
        m_pView = nullptr;
        Attach(nullptr);
    });
    // A style set before there was a view was only stored, so it is applied now.
    SetExtendedStyle(m_dwExStyle);
}

void CListCtrl::SettleView() const {
    // Pending rows must be announced first, as the view lays out only rows it knows.
    m_pModel->Flush();
    if (m_pView) {
        m_pView->SettleGeometry();
    }
}

void CListCtrl::InsertColumnAt(int nCol, std::u16string_view heading, int /*nFormat*/, int nWidth) {
    m_pModel->InsertColumn(nCol, heading);
    if (nWidth >= 0) {
        SetColumnWidth(nCol, nWidth);
    }
}

void CListCtrl::DeleteColumnAt(int nCol) {
    m_pModel->RemoveColumn(nCol);
}

BOOL CListCtrl::SetViewColumnWidth(int nCol, int cx) {
    m_pView->setColumnWidth(nCol, cx);
    return TRUE;
}

int CListCtrl::ViewColumnWidth(int nCol) const {
    return m_pView->columnWidth(nCol);
}

void CListCtrl::InsertItemAt(int nItem, std::u16string_view text) {
    m_pModel->InsertRow(nItem, text);
    // The mark follows its row: with mark 3, inserting at 3 makes it 4, inserting at 4 leaves it.
    if (m_pView && nItem <= m_pView->SelectionMark() && m_pView->SelectionMark() >= 0) {
        m_pView->SetSelectionMark(m_pView->SelectionMark() + 1);
    }
}

void CListCtrl::SetItemTextAt(int nItem, int nSubItem, std::u16string_view text) {
    m_pModel->SetText(nItem, nSubItem, text);
}

BOOL CListCtrl::DeleteAllItems() {
    m_pModel->RemoveAllRows();
    if (m_pView) {
        m_pView->SetSelectionMark(-1);
        // The next rows show from their top left, not at the old scroll
        // position, which the view would otherwise keep for them.
        m_pView->verticalScrollBar()->setValue(0);
        m_pView->horizontalScrollBar()->setValue(0);
    }
    return TRUE;
}

int CListCtrl::GetSelectionMark() const {
    if (m_pView == nullptr) {
        return -1;
    }
    const int mark = m_pView->SelectionMark();
    // RowCount includes pending rows; with 5 rows, mark 4 stands and 5 reads as -1.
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
    // A scroll bar about to appear or vanish changes the viewport's size, so settle before
    // measuring.
    SettleView();
    const QHeaderView* pHeader = m_pView->horizontalHeader();
    pRect->right = m_pView->viewport()->width();
    // The viewport excludes the header: 300 high under a visible header of 24 gives 324.
    pRect->bottom = m_pView->viewport()->height() + (pHeader->isVisible() ? pHeader->height() : 0);
}

LRESULT CListCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == LVM_GETSELECTIONMARK) {
        return GetSelectionMark();
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
