// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// The rows behind a report list: compact storage of their texts, for any view.
#pragma once

#include <cstdint>
#include <map>
#include <memory_resource>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Column 0 of every row lives in large shared blocks as UTF-8, about one byte
// per character for a path; a text that UTF-8 cannot carry exactly (one with
// a lone surrogate, which stands for an undecodable byte of a file name) is
// kept as UTF-16 instead, so every text reads back exactly as it was set.
// Texts of further columns are few and kept apart, by row and column.
//
//   rows.InsertColumn(0, u"Name"); rows.AppendRow(u"a\xDCE9");
//   rows.Text(0, 0) == u"a\xDCE9", rows.Text(0, 1) == u"" (no such text)
//
// Indices are the caller's to check: every row and column named must exist,
// except that InsertRow and InsertColumn take the count itself to append.
class CListRows {
public:
    CListRows();
    ~CListRows();
    CListRows(const CListRows&) = delete;
    CListRows& operator=(const CListRows&) = delete;

    int ColumnCount() const { return static_cast<int>(m_arrHeaders.size()); }
    void InsertColumn(int nCol, std::u16string_view heading);
    void RemoveColumn(int nCol);
    const std::u16string& Heading(int nCol) const { return m_arrHeaders[nCol]; }
    void SetHeading(int nCol, std::u16string_view heading) { m_arrHeaders[nCol] = heading; }

    int RowCount() const { return static_cast<int>(m_arrRows.size()); }
    void InsertRow(int nRow, std::u16string_view text);
    void AppendRow(std::u16string_view text) { m_arrRows.push_back(Store(text)); }
    void RemoveAllRows();
    void SetText(int nRow, int nCol, std::u16string_view text);
    std::u16string Text(int nRow, int nCol) const;
    // The first nUnits of Text (all of it when shorter), reading no more of
    // a long row than that.
    std::u16string TextPrefix(int nRow, int nCol, std::size_t nUnits) const;
    // Column 0 of nRow as the UTF-8 it is stored in; false when the row is
    // kept as UTF-16 (then only Text gives it).
    bool Utf8Text(int nRow, std::string_view& text) const;

private:
    struct Row {
        const char* pData;
        std::uint32_t nBytes;
        bool bUtf16;
    };

    Row Store(std::u16string_view text);

    std::vector<Row> m_arrRows;
    // Column 0's texts, in blocks of 1 MiB and up, all freed at once.
    std::pmr::monotonic_buffer_resource m_textBlocks;
    std::string m_strScratch;
    std::vector<std::u16string> m_arrHeaders;
    // Texts of columns 1 and up, by (row, column).
    std::map<std::pair<int, int>, std::u16string> m_mapSubItems;
};
