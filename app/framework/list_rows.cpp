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

CListRows::Row CListRows::Store(std::u16string_view text) {
    // UTF-8 brings a row back exactly only when it has no lone surrogate;
    // the rare row that has one is kept as it is.
    if (HasLoneSurrogate(text)) {
        const std::size_t bytes = text.size() * sizeof(char16_t);
        auto* p = static_cast<char*>(m_textBlocks.allocate(bytes, alignof(char16_t)));
        std::memcpy(p, text.data(), bytes);
        return {p, static_cast<std::uint32_t>(bytes), true};
    }
    m_strScratch.clear();
    AppendFsBytes(m_strScratch, text);
    auto* p = static_cast<char*>(m_textBlocks.allocate(m_strScratch.size(), 1));
    std::memcpy(p, m_strScratch.data(), m_strScratch.size());
    return {p, static_cast<std::uint32_t>(m_strScratch.size()), false};
}

void CListRows::InsertRow(int nRow, std::u16string_view text) {
    if (nRow == RowCount()) {
        AppendRow(text);
        return;
    }
    m_arrRows.insert(m_arrRows.begin() + nRow, Store(text));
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
    m_textBlocks.release();
    m_mapSubItems.clear();
}

void CListRows::SetText(int nRow, int nCol, std::u16string_view text) {
    if (nCol == 0) {
        m_arrRows[nRow] = Store(text);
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
    return Utf16FromFsBytes(std::string_view(row.pData, row.nBytes));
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
    const std::size_t nBytes = std::min<std::size_t>(row.nBytes, 3 * (nUnits + 1));
    std::u16string text = Utf16FromFsBytes(std::string_view(row.pData, nBytes));
    text.resize(std::min(text.size(), nUnits));
    return text;
}

bool CListRows::Utf8Text(int nRow, std::string_view& text) const {
    const Row& row = m_arrRows[nRow];
    if (row.bUtf16) {
        return false;
    }
    text = std::string_view(row.pData, row.nBytes);
    return true;
}
