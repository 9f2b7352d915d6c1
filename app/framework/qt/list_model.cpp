// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
#include "app/framework/qt/list_model.h"

#include <QTimer>

#include "app/framework/display_text.h"
#include "app/framework/list_copy.h"
#include "app/framework/qt/list_view.h"
#include "app/framework/qt/qt_text.h"

CListRowModel::CListRowModel() = default;
CListRowModel::~CListRowModel() = default;

void CListRowModel::InsertColumn(int nCol, std::u16string_view heading) {
    beginInsertColumns(QModelIndex(), nCol, nCol);
    m_rows.InsertColumn(nCol, heading);
    endInsertColumns();
}

void CListRowModel::RemoveColumn(int nCol) {
    beginRemoveColumns(QModelIndex(), nCol, nCol);
    m_rows.RemoveColumn(nCol);
    endRemoveColumns();
}

void CListRowModel::SetHeading(int nCol, std::u16string_view heading) {
    m_rows.SetHeading(nCol, heading);
    emit headerDataChanged(Qt::Horizontal, nCol, nCol);
}

void CListRowModel::InsertRow(int nRow, std::u16string_view text) {
    if (nRow == RowCount()) {
        AppendRow(text);
        return;
    }
    // Inserting before the end moves the rows behind it, so the view must
    // know every row up to here first.
    Flush();
    beginInsertRows(QModelIndex(), nRow, nRow);
    m_rows.InsertRow(nRow, text);
    ++m_nAnnounced;
    endInsertRows();
}

void CListRowModel::AppendRow(std::u16string_view text) {
    m_rows.AppendRow(text);
    SchedulePendingFlush();
}

void CListRowModel::SchedulePendingFlush() {
    if (m_bFlushScheduled) {
        return;
    }
    m_bFlushScheduled = true;
    QTimer::singleShot(0, this, [this] { Flush(); });
}

void CListRowModel::Flush() {
    m_bFlushScheduled = false;
    if (m_nAnnounced == RowCount()) {
        return;
    }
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
    m_rows.RemoveAllRows();
    m_nAnnounced = 0;
    if (bAnnounced) {
        endRemoveRows();
    }
}

void CListRowModel::SetText(int nRow, int nCol, std::u16string_view text) {
    m_rows.SetText(nRow, nCol, text);
    if (nRow < m_nAnnounced) {
        const QModelIndex cell = index(nRow, nCol);
        emit dataChanged(cell, cell, {Qt::DisplayRole});
    }
}

QString CListRowModel::DisplayText(int nRow, int nCol) const {
    return QStringFromUtf16(ShownCellText(m_rows, nRow, nCol));
}

namespace {

QString WrappableAnywhere(const QString& text) {
    constexpr char16_t kZeroWidthSpace = 0x200B;
    constexpr char16_t kZeroWidthJoiner = 0x200D;
    QString out;
    out.reserve(text.size() * 2);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Never inside a character: not within a surrogate pair, before a
        // combining mark or a variation selector, or around a joiner.
        const bool bJoined = c.isLowSurrogate() || c.isMark() || c == kZeroWidthJoiner ||
                             (i > 0 && text[i - 1] == kZeroWidthJoiner);
        if (i > 0 && !bJoined) {
            out += QChar(kZeroWidthSpace);
        }
        out += c;
    }
    return out;
}

} // namespace

int CListRowModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_nAnnounced;
}

int CListRowModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount();
}

QVariant CListRowModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_nAnnounced || index.column() >= ColumnCount()) {
        return {};
    }
    if (role == Qt::DisplayRole) {
        return DisplayText(index.row(), index.column());
    }
    if (role == Qt::ToolTipRole) {
        // The whole text, also where the column cuts it short. Tool tips
        // guess whether a text is markup, so it goes as escaped markup: a
        // name like "<b>x" shows as itself, blanks included. Markup wraps
        // within the screen, but only where a line may break, and a long
        // path has few such places: a zero-width space after every
        // character lets it wrap anywhere, so its end is always in view.
        return QStringLiteral("<p style=\"white-space:pre-wrap\">%1</p>")
            .arg(WrappableAnywhere(DisplayText(index.row(), index.column())).toHtmlEscaped());
    }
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
        return QStringFromUtf16(m_rows.Heading(section));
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

QModelIndexList CListRowModel::match(const QModelIndex& start, int role, const QVariant& value,
                                     int hits, Qt::MatchFlags flags) const {
    const bool bTypeAhead = role == Qt::DisplayRole && start.isValid() && start.column() == 0 &&
                            hits == 1 && (flags & Qt::MatchTypeMask) == Qt::MatchStartsWith &&
                            !flags.testAnyFlags(Qt::MatchCaseSensitive | Qt::MatchRecursive) &&
                            value.userType() == QMetaType::QString;
    if (!bTypeAhead) {
        return QAbstractTableModel::match(start, role, value, hits, flags);
    }
    const int nRow = FindRowByPrefix(m_rows, Utf16FromQString(value.toString()), start.row());
    if (nRow < 0 || (!flags.testFlag(Qt::MatchWrap) && nRow < start.row())) {
        return {};
    }
    if (nRow >= rowCount()) {
        // A row not yet announced to the view: Qt's own search of those that are.
        return QAbstractTableModel::match(start, role, value, hits, flags);
    }
    return {index(nRow, 0)};
}
