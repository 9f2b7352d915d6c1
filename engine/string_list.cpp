#include "engine/string_list.h"

#include <algorithm>
#include <cstring>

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

void StringList::Append(std::u16string_view text) {
    m_arrEntries.reserve(m_arrEntries.size() + 1);
    char16_t* start = Reserve(text.size() + 1);
    std::memcpy(start, text.data(), text.size() * sizeof(char16_t));
    start[text.size()] = u'\0';
    m_arrEntries.emplace_back(start, text.size());
}

void StringList::AppendAll(const StringList& other) {
    std::size_t units = 0;
    for (std::u16string_view text : other) {
        units += text.size() + 1;
    }
    if (units == 0) {
        return;
    }
    m_arrEntries.reserve(m_arrEntries.size() + other.Count());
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
    // char16_t is unsigned, so the view's ordering is the ordinal one.
    std::stable_sort(m_arrEntries.begin(), m_arrEntries.end());
}

void StringList::Clear() {
    m_arrEntries.clear();
    if (m_arrBlocks.empty()) {
        return;
    }
    if (m_arrBlocks.size() > 1) {
        std::unique_ptr<char16_t[]> last = std::move(m_arrBlocks.back());
        m_arrBlocks.clear();
        m_arrBlocks.push_back(std::move(last));
    }
    m_pFree = m_arrBlocks.back().get();
    m_nFree = m_nLastBlock;
}

void StringList::RemoveAll() {
    std::vector<std::u16string_view>().swap(m_arrEntries);
    std::vector<std::unique_ptr<char16_t[]>>().swap(m_arrBlocks);
    m_pFree = nullptr;
    m_nFree = 0;
    m_nLastBlock = 0;
}
