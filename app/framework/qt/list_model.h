// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// The rows behind a report list as a Qt table model, over the neutral row storage.
#pragma once

#include <string>
#include <string_view>

#include <QAbstractTableModel>

#include "app/framework/list_rows.h"

// Rows appended with AppendRow are not announced to views one by one: they
// stay pending until Flush (called from the event loop, or by the list
// before it reads its view's geometry), which announces them as one block.
// RowCount counts them all, rowCount() only those announced.
//
//   model.AppendRow(u"a"); model.AppendRow(u"b");
//   model.RowCount() == 2, model.rowCount() == 0
//   model.Flush();          // one rowsInserted(0, 1)
class CListRowModel : public QAbstractTableModel {
public:
    CListRowModel();
    ~CListRowModel() override;

    const CListRows& Rows() const { return m_rows; }
    int ColumnCount() const { return m_rows.ColumnCount(); }
    void InsertColumn(int nCol, std::u16string_view heading);
    void RemoveColumn(int nCol);
    std::u16string Heading(int nCol) const { return m_rows.Heading(nCol); }
    void SetHeading(int nCol, std::u16string_view heading);

    int RowCount() const { return m_rows.RowCount(); }
    // Index must be in 0..RowCount(); an index at the end appends.
    void InsertRow(int nRow, std::u16string_view text);
    void AppendRow(std::u16string_view text);
    void RemoveAllRows();
    // Row and column must exist.
    void SetText(int nRow, int nCol, std::u16string_view text);
    std::u16string Text(int nRow, int nCol) const { return m_rows.Text(nRow, nCol); }

    // Announces the pending rows to the views.
    void Flush();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // The view's type-ahead (a search from start, by what the row shows,
    // from its start, wrapping round) by the list's own rule,
    // FindRowByPrefix, so that both toolkits fold case alike; any other
    // search as Qt's model does it.
    QModelIndexList match(const QModelIndex& start, int role, const QVariant& value, int hits,
                          Qt::MatchFlags flags) const override;

private:
    QString DisplayText(int nRow, int nCol) const;
    void SchedulePendingFlush();

    CListRows m_rows;
    int m_nAnnounced = 0;
    bool m_bFlushScheduled = false;
};
