// The rows behind a report list: compact storage of their texts as a Qt table model.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <QAbstractTableModel>

// Column 0 of every row lives in large shared blocks as UTF-8, about one byte
// per character for a path; a text that UTF-8 cannot carry exactly (one with
// a lone surrogate, which stands for an undecodable byte of a file name) is
// kept as UTF-16 instead, so every text reads back exactly as it was set.
// Texts of further columns are few and kept apart, by row and column.
//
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

    int ColumnCount() const { return static_cast<int>(m_arrHeaders.size()); }
    void InsertColumn(int nCol, std::u16string_view heading);
    void RemoveColumn(int nCol);
    std::u16string Heading(int nCol) const;
    void SetHeading(int nCol, std::u16string_view heading);

    int RowCount() const { return static_cast<int>(m_arrRows.size()); }
    // Index must be in 0..RowCount(); an index at the end appends.
    void InsertRow(int nRow, std::u16string_view text);
    void AppendRow(std::u16string_view text);
    void RemoveAllRows();
    // Row and column must exist.
    void SetText(int nRow, int nCol, std::u16string_view text);
    std::u16string Text(int nRow, int nCol) const;

    // Announces the pending rows to the views.
    void Flush();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    struct Row {
        const char* pData;
        std::uint32_t nBytes;
        bool bUtf16;
    };

    Row Store(std::u16string_view text);
    char* Reserve(std::size_t nBytes, std::size_t nAlign);
    QString DisplayText(int nRow, int nCol) const;
    void SchedulePendingFlush();

    std::vector<Row> m_arrRows;
    std::vector<std::unique_ptr<char[]>> m_arrBlocks;
    char* m_pFree = nullptr;
    std::size_t m_nFree = 0;
    std::string m_strScratch;
    std::vector<std::u16string> m_arrHeaders;
    // Texts of columns 1 and up, by (row, column).
    std::map<std::pair<int, int>, std::u16string> m_mapSubItems;
    int m_nAnnounced = 0;
    bool m_bFlushScheduled = false;
};
