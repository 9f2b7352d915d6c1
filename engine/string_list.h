// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// An ordered list of UTF-16 strings, stored compactly, that grows at its end.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

// StringList holds the pattern lists and the result lists of a scan. Its
// strings live in large shared blocks rather than one allocation each, so a
// million paths cost little more than their characters, and appending never
// moves what is already stored.
//
// Every string handed out is NUL-terminated in place: At(i).data()[At(i).size()]
// is u'\0', so an entry can go straight to MatchWildcard. An entry may itself
// contain NUL characters; only the view's size tells where it ends.
//
// The blocks are its own bump allocator, not std::pmr::monotonic_buffer_resource,
// which fills a large result list more slowly (bench/README.md, alloc_bench's
// "results"): its blocks grow without bound and every large one is the
// system's fresh pages, while these stop at 2 MiB and the heap keeps them.
//
//   StringList list;
//   list.Append(u"b.txt");
//   list.Append(u"B.txt");
//   list.SortOrdinal();       // B.txt, b.txt: by code unit, upper case first
class StringList {
public:
    StringList() = default;
    StringList(const StringList&) = delete;
    StringList& operator=(const StringList&) = delete;
    StringList(StringList&&) noexcept = default;
    StringList& operator=(StringList&&) noexcept = default;

    // Appends a copy of text. Throws std::bad_alloc when memory runs out.
    void Append(std::u16string_view text);
    // Appends head and tail as one string, e.g. a directory prefix and a name.
    void Append(std::u16string_view head, std::u16string_view tail);
    // Appends copies of every entry of other, in order.
    void AppendAll(const StringList& other);
    // For a walk whose text is stored elsewhere first: appends the entries,
    // whose text this list does not own yet, and later takes over the
    // blocks that hold it. Until AdoptBlocks the entries must not outlive
    // those blocks. Both throw std::bad_alloc and then change nothing.
    void AppendViews(const std::vector<std::u16string_view>& entries);
    void AdoptBlocks(std::vector<std::unique_ptr<char16_t[]>>&& blocks);
    void AdoptBlock(std::unique_ptr<char16_t[]>&& block);

    std::size_t Count() const { return m_arrEntries.size(); }
    bool IsEmpty() const { return m_arrEntries.empty(); }
    std::u16string_view At(std::size_t index) const { return m_arrEntries[index]; }

    // Sorts stably by ordinal order: code units compared as unsigned 16-bit
    // values, a prefix before the longer string. Never folds case.
    void SortOrdinal();
    // Drops every entry and frees the storage.
    void RemoveAll();
    // Drops every entry but keeps the largest block of storage, for a list
    // that is filled again and again.
    void Clear();

    using const_iterator = std::vector<std::u16string_view>::const_iterator;
    const_iterator begin() const { return m_arrEntries.begin(); }
    const_iterator end() const { return m_arrEntries.end(); }

private:
    char16_t* Reserve(std::size_t units);
    void ReserveEntries(std::size_t more);

    std::vector<std::u16string_view> m_arrEntries;
    std::vector<std::unique_ptr<char16_t[]>> m_arrBlocks;
    char16_t* m_pFree = nullptr;
    std::size_t m_nFree = 0;
    std::size_t m_nLastBlock = 0;
};
