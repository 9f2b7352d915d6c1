/*
 * Keeps the list's texts and presents them to Qt views. Store copies a column 0 text into memory
 * from Reserve and leaves a Row pointing at it, while other columns go to a map; Text reads a cell
 * back exactly, DisplayText makes the form to show, and data picks between them by role.
 * m_nAnnounced trails the size of m_arrRows while appended rows are pending, and everything told
 * to a view must go by m_nAnnounced. Insertions and removals that views hear of happen between
 * Qt's begin and end calls.
 */
#include "app/framework/list_model.h"

#include <algorithm>
#include <cstring>

#include <QTimer>

#include "app/framework/display_text.h"
#include "app/framework/list_view.h"
#include "app/framework/qt_text.h"
#include "engine/utf.h"

namespace {

// Big enough that a million paths take a few dozen allocations.
constexpr std::size_t kBlockBytes = std::size_t{1} << 20;

} // namespace

CListRowModel::CListRowModel() = default;
CListRowModel::~CListRowModel() = default;

void CListRowModel::InsertColumn(int nCol, std::u16string_view heading) {
    beginInsertColumns(QModelIndex(), nCol, nCol);
    m_arrHeaders.insert(m_arrHeaders.begin() + nCol, std::u16string(heading));
    // Map keys cannot be changed in place, so the map is rebuilt with its texts moved over.
    // Inserting column 1 turns key (7, 1) into (7, 2).
    std::map<std::pair<int, int>, std::u16string> shifted;
    for (auto& [key, text] : m_mapSubItems) {
        const int col = key.second >= nCol ? key.second + 1 : key.second;
        shifted.emplace(std::pair(key.first, col), std::move(text));
    }
    m_mapSubItems = std::move(shifted);
    endInsertColumns();
}

void CListRowModel::RemoveColumn(int nCol) {
    beginRemoveColumns(QModelIndex(), nCol, nCol);
    m_arrHeaders.erase(m_arrHeaders.begin() + nCol);
    std::map<std::pair<int, int>, std::u16string> shifted;
    for (auto& [key, text] : m_mapSubItems) {
        // The removed column's texts must go before the others shift, or (4, 3) moving to (4, 2)
        // would meet the old entry there and be lost.
        if (key.second == nCol) {
            continue;
        }
        const int col = key.second > nCol ? key.second - 1 : key.second;
        shifted.emplace(std::pair(key.first, col), std::move(text));
    }
    m_mapSubItems = std::move(shifted);
    endRemoveColumns();
}

std::u16string CListRowModel::Heading(int nCol) const {
    return m_arrHeaders[nCol];
}

void CListRowModel::SetHeading(int nCol, std::u16string_view heading) {
    m_arrHeaders[nCol] = heading;
    emit headerDataChanged(Qt::Horizontal, nCol, nCol);
}

// Hands out the next piece of the current block. Blocks stay where they are when m_arrBlocks
// grows, so the pointers kept in rows remain valid until RemoveAllRows.
char* CListRowModel::Reserve(std::size_t nBytes, std::size_t nAlign) {
    const std::size_t misalign = reinterpret_cast<std::uintptr_t>(m_pFree) % nAlign;
    // At an odd address with nAlign 2, misalign is 1 and one byte is skipped.
    const std::size_t pad = misalign == 0 ? 0 : nAlign - misalign;
    // The null test covers an empty first text, whose 0 bytes would otherwise seem to fit into 0
    // free ones. What is left of the old block is given up.
    if (m_pFree == nullptr || m_nFree < nBytes + pad) {
        // A fresh block is aligned for any type.
        const std::size_t size = std::max(kBlockBytes, nBytes);
        m_arrBlocks.push_back(std::make_unique_for_overwrite<char[]>(size));
        m_pFree = m_arrBlocks.back().get();
        m_nFree = size;
    } else {
        m_pFree += pad;
        m_nFree -= pad;
    }
    char* p = m_pFree;
    m_pFree += nBytes;
    m_nFree -= nBytes;
    return p;
}

CListRowModel::Row CListRowModel::Store(std::u16string_view text) {
    // UTF-8 brings a row back exactly only when it has no lone surrogate;
    // the rare row that has one is kept as it is.
    if (HasLoneSurrogate(text)) {
        const std::size_t bytes = text.size() * sizeof(char16_t);
        char* p = Reserve(bytes, alignof(char16_t));
        std::memcpy(p, text.data(), bytes);
        return {p, static_cast<std::uint32_t>(bytes), true};
    }
    // The scratch string keeps its capacity between rows, so most conversions need no new
    // allocation.
    m_strScratch.clear();
    AppendFsBytes(m_strScratch, text);
    char* p = Reserve(m_strScratch.size(), 1);
    std::memcpy(p, m_strScratch.data(), m_strScratch.size());
    return {p, static_cast<std::uint32_t>(m_strScratch.size()), false};
}

void CListRowModel::InsertRow(int nRow, std::u16string_view text) {
    if (nRow == RowCount()) {
        AppendRow(text);
        return;
    }
    // Inserting before the end moves the rows behind it, so the view must
    // know every row up to here first.
    Flush();
    const Row row = Store(text);
    beginInsertRows(QModelIndex(), nRow, nRow);
    m_arrRows.insert(m_arrRows.begin() + nRow, row);
    std::map<std::pair<int, int>, std::u16string> shifted;
    for (auto& [key, sub] : m_mapSubItems) {
        const int r = key.first >= nRow ? key.first + 1 : key.first;
        shifted.emplace(std::pair(r, key.second), std::move(sub));
    }
    m_mapSubItems = std::move(shifted);
    // Flush has made the announced count equal to RowCount, and this keeps the two equal after the
    // insertion.
    ++m_nAnnounced;
    endInsertRows();
}

void CListRowModel::AppendRow(std::u16string_view text) {
    m_arrRows.push_back(Store(text));
    SchedulePendingFlush();
}

void CListRowModel::SchedulePendingFlush() {
    if (m_bFlushScheduled) {
        return;
    }
    m_bFlushScheduled = true;
    // With this as the context object, the call is dropped if the model is destroyed first. Rows
    // appended before the event loop runs share one timer.
    QTimer::singleShot(0, this, [this] { Flush(); });
}

void CListRowModel::Flush() {
    m_bFlushScheduled = false;
    // A timer may fire after a direct Flush or RemoveAllRows has left nothing pending; an empty
    // range must not be announced.
    if (m_nAnnounced == RowCount()) {
        return;
    }
    // With 3 rows announced and 5 stored, this announces rows 3 to 4. The count changes between
    // the two calls because rowCount reports it to the views.
    beginInsertRows(QModelIndex(), m_nAnnounced, RowCount() - 1);
    m_nAnnounced = RowCount();
    endInsertRows();
}

void CListRowModel::RemoveAllRows() {
    // Rows the views never heard of go without a word.
    const bool bAnnounced = m_nAnnounced > 0;
    if (bAnnounced) {
        beginRemoveRows(QModelIndex(), 0, m_nAnnounced - 1);
    }
    m_arrRows.clear();
    m_arrRows.shrink_to_fit();
    m_arrBlocks.clear();
    // The free pointer must go with the blocks, or the next Reserve would hand out released
    // memory.
    m_pFree = nullptr;
    m_nFree = 0;
    m_mapSubItems.clear();
    m_nAnnounced = 0;
    if (bAnnounced) {
        endRemoveRows();
    }
}

void CListRowModel::SetText(int nRow, int nCol, std::u16string_view text) {
    if (nCol == 0) {
        // The new text takes fresh space; the old bytes stay in their block until RemoveAllRows.
        m_arrRows[nRow] = Store(text);
    } else if (text.empty()) {
        // Text reads a missing entry as empty, so an empty text needs none.
        m_mapSubItems.erase({nRow, nCol});
    } else {
        m_mapSubItems[{nRow, nCol}] = text;
    }
    // A pending row has no valid index yet, and views read its current text once it is announced.
    if (nRow < m_nAnnounced) {
        const QModelIndex cell = index(nRow, nCol);
        emit dataChanged(cell, cell, {Qt::DisplayRole});
    }
}

std::u16string CListRowModel::Text(int nRow, int nCol) const {
    if (nCol != 0) {
        const auto it = m_mapSubItems.find({nRow, nCol});
        return it == m_mapSubItems.end() ? std::u16string() : it->second;
    }
    const Row& row = m_arrRows[nRow];
    if (row.bUtf16) {
        return std::u16string(reinterpret_cast<const char16_t*>(row.pData),
                              row.nBytes / sizeof(char16_t));
    }
    return Utf16FromFsBytes(std::string_view(row.pData, row.nBytes));
}

QString CListRowModel::DisplayText(int nRow, int nCol) const {
    QString text;
    // UTF-8 rows go straight to a QString, without the detour through UTF-16 that Text takes.
    if (nCol == 0 && !m_arrRows[nRow].bUtf16) {
        const Row& row = m_arrRows[nRow];
        text = QString::fromUtf8(row.pData, static_cast<qsizetype>(row.nBytes));
    } else {
        text = QStringFromUtf16(Text(nRow, nCol));
    }
    // This view borrows the buffer of text, which must stay unchanged while it is in use.
    const std::u16string_view units(reinterpret_cast<const char16_t*>(text.constData()),
                                    static_cast<std::size_t>(text.size()));
    return NeedsSafeDisplay(units) ? QStringFromUtf16(SafeDisplayText(units)) : text;
}

int CListRowModel::rowCount(const QModelIndex& parent) const {
    // A table's cells have no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : m_nAnnounced;
}

int CListRowModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount();
}

QVariant CListRowModel::data(const QModelIndex& index, int role) const {
    // Pending rows are refused too, though their texts are already stored.
    if (!index.isValid() || index.row() >= m_nAnnounced || index.column() >= ColumnCount()) {
        return {};
    }
    if (role == Qt::DisplayRole) {
        return DisplayText(index.row(), index.column());
    }
    if (role == Qt::ToolTipRole) {
        // The whole text, also where the column cuts it short. Tool tips
        // guess whether a text is markup, so it goes as escaped markup: a
        // name like "<b>x" shows as itself, blanks included.
        return QStringLiteral("<p style=\"white-space:pre-wrap\">%1</p>")
            .arg(DisplayText(index.row(), index.column()).toHtmlEscaped());
    }
    // Gives the text as set, without the changes DisplayText may make for showing it.
    if (role == kStoredTextRole) {
        return QStringFromUtf16(Text(index.row(), index.column()));
    }
    return {};
}

QVariant CListRowModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount()) {
        return {};
    }
    if (role == Qt::DisplayRole) {
        return QStringFromUtf16(m_arrHeaders[section]);
    }
    if (role == Qt::TextAlignmentRole) {
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    }
    return {};
}

Qt::ItemFlags CListRowModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled
                           : Qt::NoItemFlags;
}
