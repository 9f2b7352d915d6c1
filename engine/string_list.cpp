// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
#include "engine/string_list.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace {

// Blocks start small, since a scan keeps one short list per directory level,
// and double up to a size at which the waste at a block's end stays minor.
constexpr std::size_t kFirstBlockUnits = 64;
constexpr std::size_t kLargestBlockUnits = std::size_t{1} << 20;

} // namespace

char16_t* StringList::Reserve(std::size_t units) {
    if (units > m_nFree) {
        std::size_t size =
            m_nLastBlock == 0 ? kFirstBlockUnits : std::min(m_nLastBlock * 2, kLargestBlockUnits);
        size = std::max(size, units);
        // Exactly one more: the blocks are few, as they grow to 2 MiB, and
        // a list filled again in the same process then finds its memory in
        // the heap still, which a vector grown by itself would not leave
        // (alloc_bench's "results", bench/README.md).
        m_arrBlocks.reserve(m_arrBlocks.size() + 1);
        m_arrBlocks.push_back(std::make_unique_for_overwrite<char16_t[]>(size));
        m_pFree = m_arrBlocks.back().get();
        m_nFree = size;
        m_nLastBlock = size;
    }
    char16_t* start = m_pFree;
    m_pFree += units;
    m_nFree -= units;
    return start;
}

void StringList::ReserveEntries(std::size_t more) {
    // Grow geometrically, and before taking text space, so that a failing
    // allocation leaves no orphaned text behind.
    const std::size_t needed = m_arrEntries.size() + more;
    if (needed > m_arrEntries.capacity()) {
        m_arrEntries.reserve(std::max(needed, m_arrEntries.capacity() * 2));
    }
}

void StringList::Append(std::u16string_view text) {
    Append(text, {});
}

void StringList::Append(std::u16string_view head, std::u16string_view tail) {
    ReserveEntries(1);
    const std::size_t size = head.size() + tail.size();
    char16_t* start = Reserve(size + 1);
    // A default view has no data, which memcpy must not be given even for
    // zero units.
    if (!head.empty()) {
        std::memcpy(start, head.data(), head.size() * sizeof(char16_t));
    }
    if (!tail.empty()) {
        std::memcpy(start + head.size(), tail.data(), tail.size() * sizeof(char16_t));
    }
    start[size] = u'\0';
    m_arrEntries.emplace_back(start, size);
}

void StringList::AppendAll(const StringList& other) {
    std::size_t units = 0;
    for (std::u16string_view text : other) {
        units += text.size() + 1;
    }
    if (units == 0) {
        return;
    }
    ReserveEntries(other.Count());
    // One stretch for all of them: other's entries are one run of storage
    // here, however many blocks they took there.
    char16_t* start = Reserve(units);
    for (std::u16string_view text : other) {
        std::memcpy(start, text.data(), text.size() * sizeof(char16_t));
        start[text.size()] = u'\0';
        m_arrEntries.emplace_back(start, text.size());
        start += text.size() + 1;
    }
}

void StringList::SortOrdinal() {
    // char16_t is unsigned, so the views' own ordering is the ordinal one.
    const auto less = std::less<std::u16string_view>();
    const auto begin = m_arrEntries.begin();
    const auto end = m_arrEntries.end();
    // A directory's entries are usually few; an insertion sort is stable too
    // and spares stable_sort's merge buffer, which it allocates every time.
    constexpr std::ptrdiff_t kInsertionSortMax = 32;
    if (end - begin > kInsertionSortMax) {
        std::stable_sort(begin, end, less);
        return;
    }
    for (auto it = begin; it != end; ++it) {
        const std::u16string_view entry = *it;
        auto hole = it;
        for (; hole != begin && less(entry, *(hole - 1)); --hole) {
            *hole = *(hole - 1);
        }
        *hole = entry;
    }
}

void StringList::RemoveAll() {
    std::vector<std::u16string_view>().swap(m_arrEntries);
    std::vector<std::unique_ptr<char16_t[]>>().swap(m_arrBlocks);
    m_pFree = nullptr;
    m_nFree = 0;
    m_nLastBlock = 0;
}

void StringList::Clear() {
    m_arrEntries.clear();
    if (m_arrBlocks.empty()) {
        return;
    }
    if (m_arrBlocks.size() > 1) {
        // The last block is the largest: blocks only grow.
        std::swap(m_arrBlocks.front(), m_arrBlocks.back());
        m_arrBlocks.resize(1);
    }
    m_pFree = m_arrBlocks.front().get();
    m_nFree = m_nLastBlock;
}

void StringList::AppendViews(const std::vector<std::u16string_view>& entries) {
    ReserveEntries(entries.size());
    m_arrEntries.insert(m_arrEntries.end(), entries.begin(), entries.end());
}

void StringList::AdoptBlocks(std::vector<std::unique_ptr<char16_t[]>>&& blocks) {
    m_arrBlocks.reserve(m_arrBlocks.size() + blocks.size());
    // This list's free space stays where it was: later appends go on
    // filling its own last block.
    for (std::unique_ptr<char16_t[]>& block : blocks) {
        m_arrBlocks.push_back(std::move(block));
    }
    blocks.clear();
}

void StringList::AdoptBlock(std::unique_ptr<char16_t[]>&& block) {
    // push_back, which grows the vector geometrically: a walk adopts a block
    // for each directory, and reserving one more each time copied the whole
    // vector each time (1.3 s for 100,000 directories). Should it throw, the
    // block is still the caller's.
    m_arrBlocks.push_back(std::move(block));
}
