// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// The rows behind a report list: compact storage of their texts, for any view.
#pragma once

#include <cstdint>
#include <deque>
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
// A row that repeats most of a row stored whole just before it, as the
// paths of one folder do, keeps only the bytes after the shared start: a
// million paths take about a quarter of their bytes.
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
    void AppendRow(std::u16string_view text) { m_arrRows.push_back(Store(m_arrRows.size(), text)); }
    void RemoveAllRows();
    void SetText(int nRow, int nCol, std::u16string_view text);
    std::u16string Text(int nRow, int nCol) const;
    // The first nUnits of Text (all of it when shorter), reading no more of
    // a long row than that.
    std::u16string TextPrefix(int nRow, int nCol, std::size_t nUnits) const;

private:
    // 16 bytes. A row with nBack 0 is whole: pData holds all its bytes.
    // Otherwise its text is the first nShared bytes of the whole UTF-8 row
    // nBack rows up, then its own nBytes at pData.
    struct Row {
        const char* pData;
        std::uint32_t nBytes;
        std::uint16_t nShared;
        std::uint8_t nBack;
        bool bUtf16;
    };
    static constexpr std::size_t kMaxBack = 255;
    static constexpr std::size_t kMaxShared = 65535;
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);
    // The most the scratch of Store keeps between rows.
    static constexpr std::size_t kKeptScratch = 64 * 1024;

    // Column 0 of nRow for a row to be placed at nRow, sharing the start of
    // m_nLastWhole's when it can.
    Row Store(std::size_t nRow, std::u16string_view text);
    // The same for a row's UTF-8 bytes.
    Row StoreBytes(std::size_t nRow, std::string_view bytes);
    Row StoreWhole(std::string_view bytes);
    // Up to nMax of row nRow's UTF-8 bytes, appended to bytes.
    void GatherBytes(std::size_t nRow, std::size_t nMax, std::string& bytes) const;
    // Rows after nRow that share its bytes get them their own, before nRow
    // changes.
    void DetachFollowers(std::size_t nRow);

    // A deque: a million rows grow without ever being copied whole.
    std::deque<Row> m_arrRows;
    // The last whole UTF-8 row that rows appended may share the start of;
    // npos for none.
    std::size_t m_nLastWhole = npos;
    // Column 0's texts, in blocks of 1 MiB and up, all freed at once.
    std::pmr::monotonic_buffer_resource m_textBlocks;
    std::string m_strScratch;
    std::vector<std::u16string> m_arrHeaders;
    // Texts of columns 1 and up, by (row, column).
    std::map<std::pair<int, int>, std::u16string> m_mapSubItems;
};
