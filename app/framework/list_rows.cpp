// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
#include "app/framework/list_rows.h"

#include <algorithm>
#include <cstring>

#include "engine/utf.h"

namespace {

// The first block; each next one is larger (std::pmr::monotonic_buffer_resource
// grows them), so a million paths take a dozen or so allocations, and no
// slower than the hand-made blocks of one size it replaced (alloc_bench's
// "rows", bench/README.md).
constexpr std::size_t kBlockBytes = std::size_t{1} << 20;

} // namespace

CListRows::CListRows() : m_textBlocks(kBlockBytes) {}
CListRows::~CListRows() = default;

void CListRows::InsertColumn(int nCol, std::u16string_view heading) {
    m_arrHeaders.insert(m_arrHeaders.begin() + nCol, std::u16string(heading));
    std::map<std::pair<int, int>, std::u16string> shifted;
    for (auto& [key, text] : m_mapSubItems) {
        const int col = key.second >= nCol ? key.second + 1 : key.second;
        shifted.emplace(std::pair(key.first, col), std::move(text));
    }
    m_mapSubItems = std::move(shifted);
}

void CListRows::RemoveColumn(int nCol) {
    m_arrHeaders.erase(m_arrHeaders.begin() + nCol);
    std::map<std::pair<int, int>, std::u16string> shifted;
    for (auto& [key, text] : m_mapSubItems) {
        if (key.second == nCol) {
            continue;
        }
        const int col = key.second > nCol ? key.second - 1 : key.second;
        shifted.emplace(std::pair(key.first, col), std::move(text));
    }
    m_mapSubItems = std::move(shifted);
}

CListRows::Row CListRows::StoreWhole(std::string_view bytes) {
    auto* p = static_cast<char*>(m_textBlocks.allocate(bytes.size(), 1));
    std::memcpy(p, bytes.data(), bytes.size());
    return {p, static_cast<std::uint32_t>(bytes.size()), 0, 0, false};
}

CListRows::Row CListRows::Store(std::size_t nRow, std::u16string_view text) {
    // UTF-8 brings a row back exactly only when it has no lone surrogate;
    // the rare row that has one is kept as it is.
    if (HasLoneSurrogate(text)) {
        const std::size_t bytes = text.size() * sizeof(char16_t);
        auto* p = static_cast<char*>(m_textBlocks.allocate(bytes, alignof(char16_t)));
        std::memcpy(p, text.data(), bytes);
        return {p, static_cast<std::uint32_t>(bytes), 0, 0, true};
    }
    m_strScratch.clear();
    // In pieces, never between the halves of a pair: taken at once, the
    // scratch would first make room for three bytes a unit.
    for (std::size_t nAt = 0; nAt < text.size();) {
        std::size_t nEnd = std::min(text.size(), nAt + kKeptScratch);
        if (nEnd < text.size() && (text[nEnd - 1] & 0xFC00) == 0xD800) {
            --nEnd;
        }
        AppendFsBytes(m_strScratch, text.substr(nAt, nEnd - nAt));
        nAt = nEnd;
    }
    const Row row = StoreBytes(nRow, m_strScratch);
    // The scratch of a huge row goes with it: its bytes are not kept twice.
    if (m_strScratch.capacity() > kKeptScratch) {
        std::string().swap(m_strScratch);
    }
    return row;
}

CListRows::Row CListRows::StoreBytes(std::size_t nRow, std::string_view bytes) {
    if (m_nLastWhole != npos && nRow > m_nLastWhole && nRow - m_nLastWhole <= kMaxBack) {
        const Row& whole = m_arrRows[m_nLastWhole];
        const std::size_t nMost = std::min({bytes.size(), std::size_t{whole.nBytes}, kMaxShared});
        const auto shared = static_cast<std::size_t>(
            std::mismatch(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(nMost),
                          whole.pData)
                .first -
            bytes.begin());
        // Sharing three quarters or more keeps a path of a folder to about
        // its name; a row that shares less starts a new whole one.
        if (4 * shared >= 3 * bytes.size() && shared > 0) {
            Row row = StoreWhole(bytes.substr(shared));
            row.nShared = static_cast<std::uint16_t>(shared);
            row.nBack = static_cast<std::uint8_t>(nRow - m_nLastWhole);
            return row;
        }
    }
    m_nLastWhole = nRow;
    return StoreWhole(bytes);
}

void CListRows::GatherBytes(std::size_t nRow, std::size_t nMax, std::string& bytes) const {
    const Row& row = m_arrRows[nRow];
    if (row.nBack != 0) {
        const Row& whole = m_arrRows[nRow - row.nBack];
        bytes.append(whole.pData, std::min<std::size_t>(row.nShared, nMax));
        nMax -= std::min<std::size_t>(row.nShared, nMax);
    }
    bytes.append(row.pData, std::min<std::size_t>(row.nBytes, nMax));
}

void CListRows::DetachFollowers(std::size_t nRow) {
    const std::size_t nEnd = std::min(m_arrRows.size(), nRow + kMaxBack + 1);
    std::string bytes;
    for (std::size_t j = nRow + 1; j < nEnd; ++j) {
        if (m_arrRows[j].nBack != 0 && j - m_arrRows[j].nBack == nRow) {
            bytes.clear();
            GatherBytes(j, npos, bytes);
            m_arrRows[j] = StoreWhole(bytes);
        }
    }
}

void CListRows::InsertRow(int nRow, std::u16string_view text) {
    if (nRow == RowCount()) {
        AppendRow(text);
        return;
    }
    // The rows after nRow move down one: those that share the start of a
    // row above nRow now reach one row further up, or become whole.
    const auto nAt = static_cast<std::size_t>(nRow);
    const std::size_t nEnd = std::min(m_arrRows.size(), nAt + kMaxBack);
    std::string bytes;
    for (std::size_t j = nAt; j < nEnd; ++j) {
        Row& row = m_arrRows[j];
        if (row.nBack != 0 && j - row.nBack < nAt) {
            if (row.nBack < kMaxBack) {
                ++row.nBack;
            } else {
                bytes.clear();
                GatherBytes(j, npos, bytes);
                row = StoreWhole(bytes);
            }
        }
    }
    if (m_nLastWhole != npos && m_nLastWhole >= nAt) {
        ++m_nLastWhole;
    }
    // Stored as a whole row: npos as its place shares with nothing.
    const std::size_t nLastWhole = m_nLastWhole;
    m_nLastWhole = npos;
    Row row = Store(nAt, text);
    m_nLastWhole = nLastWhole;
    m_arrRows.insert(m_arrRows.begin() + nRow, row);
    std::map<std::pair<int, int>, std::u16string> shifted;
    for (auto& [key, sub] : m_mapSubItems) {
        const int r = key.first >= nRow ? key.first + 1 : key.first;
        shifted.emplace(std::pair(r, key.second), std::move(sub));
    }
    m_mapSubItems = std::move(shifted);
}

void CListRows::RemoveAllRows() {
    m_arrRows.clear();
    m_arrRows.shrink_to_fit();
    m_nLastWhole = npos;
    m_textBlocks.release();
    m_mapSubItems.clear();
}

void CListRows::SetText(int nRow, int nCol, std::u16string_view text) {
    if (nCol == 0) {
        const auto nAt = static_cast<std::size_t>(nRow);
        DetachFollowers(nAt);
        const std::size_t nLastWhole = m_nLastWhole;
        m_nLastWhole = npos;
        m_arrRows[nAt] = Store(nAt, text);
        m_nLastWhole = nLastWhole == nAt && m_arrRows[nAt].bUtf16 ? npos : nLastWhole;
    } else if (text.empty()) {
        m_mapSubItems.erase({nRow, nCol});
    } else {
        m_mapSubItems[{nRow, nCol}] = text;
    }
}

std::u16string CListRows::Text(int nRow, int nCol) const {
    if (nCol != 0) {
        const auto it = m_mapSubItems.find({nRow, nCol});
        return it == m_mapSubItems.end() ? std::u16string() : it->second;
    }
    const Row& row = m_arrRows[nRow];
    if (row.bUtf16) {
        return std::u16string(reinterpret_cast<const char16_t*>(row.pData),
                              row.nBytes / sizeof(char16_t));
    }
    if (row.nBack == 0) {
        return Utf16FromFsBytes(std::string_view(row.pData, row.nBytes));
    }
    std::string bytes;
    GatherBytes(static_cast<std::size_t>(nRow), npos, bytes);
    return Utf16FromFsBytes(bytes);
}

std::u16string CListRows::TextPrefix(int nRow, int nCol, std::size_t nUnits) const {
    const Row& row = m_arrRows[nRow];
    if (nCol != 0) {
        std::u16string text = Text(nRow, nCol);
        text.resize(std::min(text.size(), nUnits));
        return text;
    }
    if (row.bUtf16) {
        return std::u16string(reinterpret_cast<const char16_t*>(row.pData),
                              std::min<std::size_t>(row.nBytes / sizeof(char16_t), nUnits));
    }
    // A character of up to three bytes is one unit, of four two, so these
    // bytes hold at least nUnits whole characters; a character that the cut
    // splits decodes to units past them.
    std::string bytes;
    GatherBytes(static_cast<std::size_t>(nRow), 3 * (nUnits + 1), bytes);
    std::u16string text = Utf16FromFsBytes(bytes);
    text.resize(std::min(text.size(), nUnits));
    return text;
}
