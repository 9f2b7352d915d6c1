// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
#include "engine/file_scanner.h"

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "engine/case_fold.h"
#include "engine/dir_search.h"
#include "engine/path_separator.h"
#include "engine/processors.h"
#include "engine/wildcard.h"

namespace {

// The listings read ahead and not yet taken up, at most.
constexpr std::size_t kReadAheadBytes = std::size_t{8} << 20;

// Links to directories by the address of their stored entry: stored
// characters never move, so the address names an entry through a sort.
using LinkAddresses = std::vector<std::pair<const char16_t*, DirIdentity>>;

// The links of sortedDirs by their index there, ascending.
std::vector<std::pair<std::size_t, DirIdentity>> IndexLinks(const StringList& sortedDirs,
                                                            LinkAddresses& links) {
    std::vector<std::pair<std::size_t, DirIdentity>> indexed;
    if (links.empty()) {
        return indexed;
    }
    const auto byAddress = [](const auto& left, const auto& right) {
        return std::less<>()(left.first, right.first);
    };
    std::sort(links.begin(), links.end(), byAddress);
    indexed.reserve(links.size());
    for (std::size_t i = 0; i < sortedDirs.Count(); ++i) {
        const auto link =
            std::lower_bound(links.begin(), links.end(),
                             std::pair(sortedDirs.At(i).data(), DirIdentity{}), byAddress);
        if (link != links.end() && link->first == sortedDirs.At(i).data()) {
            indexed.emplace_back(i, link->second);
        }
    }
    return indexed;
}

// The test is on the texts, not on the lists: an include text of separators
// alone has no patterns, and so lets nothing through.
bool Passes(const std::u16string& excludeText, const StringList& exclude,
            const std::u16string& includeText, const StringList& include,
            const std::u16string& name, bool ignoreCase) {
    if (!excludeText.empty() && MatchAny(exclude, name, ignoreCase)) {
        return false;
    }
    return includeText.empty() || MatchAny(include, name, ignoreCase);
}

} // namespace

CFileScanner::CFileScanner()
    : m_nThreads(DefaultThreads()), m_pDirs(std::make_unique<StringList>()),
      m_pFiles(std::make_unique<StringList>()), m_pSearch(std::make_unique<CDirSearch>()) {}

CFileScanner::~CFileScanner() {
    m_pDirs.reset();
    m_pFiles.reset();
}

void CFileScanner::Enumerate(std::u16string startDir) {
    m_pFiles->RemoveAll();
    m_pDirs->RemoveAll();
    if (startDir.empty()) {
        return;
    }
    if (startDir.back() == kPathSeparator) {
        startDir.pop_back();
    }
    if (m_bNoCaseDirs || m_bNoCaseFiles) {
        // A locale that is named but not installed makes this fail; the
        // current one still folds ASCII letters, so go on with it rather than
        // report an empty tree.
        SetUserLocale();
        RefreshCaseFold();
    }
    if (!m_strExcludeDirs.empty()) {
        SplitPatterns(m_lstExcludeDirs, m_strExcludeDirs);
    }
    if (!m_strExcludeFiles.empty()) {
        SplitPatterns(m_lstExcludeFiles, m_strExcludeFiles);
    }
    if (!m_strIncludeDirs.empty()) {
        SplitPatterns(m_lstIncludeDirs, m_strIncludeDirs);
    }
    if (!m_strIncludeFiles.empty()) {
        SplitPatterns(m_lstIncludeFiles, m_strIncludeFiles);
    }
    m_guard.Reset();
    if (m_nThreads <= 1 || !m_bRecursive) {
        ScanDirectory(startDir, nullptr);
        return;
    }
    // Started only now, after the locale and the patterns are set: the
    // workers read both.
    std::u16string prefix;
    prefix.reserve(startDir.size() + 1);
    prefix.append(startDir).push_back(kPathSeparator);
    CReadAhead ahead(
        std::move(prefix), std::min(m_nThreads, kMaxThreads) - 1,
        [this](CDirSearch& search, DirListing& listing) { ReadListing(search, listing); },
        m_bFullPath, kReadAheadBytes);
    try {
        ScanDirectory(ahead, ahead.Start(), nullptr);
        ahead.HandOver(*m_pFiles, *m_pDirs);
    } catch (...) {
        // The entries taken up so far point into storage that goes with
        // the read-ahead.
        m_pFiles->RemoveAll();
        m_pDirs->RemoveAll();
        throw;
    }
}

unsigned CFileScanner::DefaultThreads() {
    return std::min(ProcessorsAvailable(), kMaxThreads);
}

// Recursion depth is the depth of the tree, so this frame holds little: the
// prefix and the lists of passing subdirectories and links; everything else
// is shared.
void CFileScanner::ScanDirectory(const std::u16string& dir, const DirIdentity* pLinkTarget) {
    if (pLinkTarget != nullptr && !m_guard.MayEnterLink(*pLinkTarget)) {
        return;
    }
    std::u16string prefix;
    prefix.reserve(dir.size() + 1);
    prefix.append(dir);
    prefix.push_back(kPathSeparator);

    if (!m_pSearch->Open(prefix)) {
        return;
    }
    if (!m_guard.Enter(m_pSearch->Identity(), pLinkTarget != nullptr)) {
        m_pSearch->Close();
        return;
    }

    StringList localDirs;
    LinkAddresses links;
    // The files go straight to the result and are sorted there: they are
    // final once this directory is read, so a copy would gain nothing.
    const std::size_t firstFile = m_pFiles->Count();
    bool isDirectory = false;
    DirIdentity target;
    while (m_pSearch->Next(m_strEntry, isDirectory)) {
        if (!isDirectory) {
            FilterFile(m_strEntry, prefix, *m_pFiles);
        } else if (FilterDirectory(m_strEntry, prefix, localDirs) &&
                   m_pSearch->LinkTarget(target)) {
            links.emplace_back(localDirs.At(localDirs.Count() - 1).data(), target);
        }
    }
    const bool enter = m_bRecursive && !localDirs.IsEmpty();
    if (enter) {
        m_pSearch->Descend();
    } else {
        m_pSearch->Close();
    }

    // With full paths every entry of this visit begins with the prefix.
    const std::size_t shared = m_bFullPath ? prefix.size() : 0;
    localDirs.SortOrdinal(0, shared);
    m_pFiles->SortOrdinal(firstFile, shared);
    m_pDirs->AppendAll(localDirs);

    if (enter) {
        const auto indexed = IndexLinks(localDirs, links);
        auto link = indexed.begin();
        std::u16string subdirectory;
        for (std::size_t i = 0; i < localDirs.Count(); ++i) {
            const std::u16string_view entry = localDirs.At(i);
            if (m_bFullPath) {
                subdirectory.assign(entry);
            } else {
                subdirectory.assign(prefix).append(entry);
            }
            const DirIdentity* pTarget = nullptr;
            if (link != indexed.end() && link->first == i) {
                pTarget = &link->second;
                ++link;
            }
            ScanDirectory(subdirectory, pTarget);
        }
        m_pSearch->Ascend();
    }
    m_guard.Leave();
}

// The walk of the one-thread visit above, in the same order; the directory's
// reading is all that moved, to ReadListing on whichever thread took it up.
void CFileScanner::ScanDirectory(CReadAhead& ahead, CReadAhead::Node& node,
                                 const DirIdentity* pLinkTarget) {
    if (pLinkTarget != nullptr && !m_guard.MayEnterLink(*pLinkTarget)) {
        return;
    }
    DirListing& listing = ahead.Take(node);
    if (!listing.opened || !m_guard.Enter(listing.identity, pLinkTarget != nullptr)) {
        return;
    }
    // Reached through a link, it is read ahead below only now that it is
    // entered; its children are made from the listing, so before it goes.
    ahead.Expand(node);
    m_pDirs->AppendViews(listing.dirViews);
    m_pFiles->AppendViews(listing.fileViews);
    ahead.Release(node);
    for (std::size_t i = 0; i < CReadAhead::ChildCount(node); ++i) {
        ScanDirectory(ahead, *ahead.Child(node, i), listing.LinkTargetOf(i));
        ahead.Free(node, i);
    }
    m_guard.Leave();
}

void CFileScanner::ReadListing(CDirSearch& search, DirListing& listing) const {
    if (!search.Open(listing.prefix)) {
        return;
    }
    listing.opened = true;
    listing.identity = search.Identity();
    LinkAddresses links;
    std::u16string entry;
    bool isDirectory = false;
    DirIdentity target;
    while (search.Next(entry, isDirectory)) {
        if (!isDirectory) {
            FilterFile(entry, listing.prefix, listing.files);
        } else if (FilterDirectory(entry, listing.prefix, listing.dirs) &&
                   search.LinkTarget(target)) {
            links.emplace_back(listing.dirs.At(listing.dirs.Count() - 1).data(), target);
        }
    }
    search.Close();
    const std::size_t shared = m_bFullPath ? listing.prefix.size() : 0;
    listing.dirs.SortOrdinal(0, shared);
    listing.files.SortOrdinal(0, shared);
    listing.links = IndexLinks(listing.dirs, links);
}

void CFileScanner::FilterFile(const std::u16string& name, const std::u16string& prefix,
                              StringList& out) const {
    if (Passes(m_strExcludeFiles, m_lstExcludeFiles, m_strIncludeFiles, m_lstIncludeFiles, name,
               m_bNoCaseFiles)) {
        Store(name, prefix, out);
    }
}

bool CFileScanner::FilterDirectory(const std::u16string& name, const std::u16string& prefix,
                                   StringList& out) const {
    if (!Passes(m_strExcludeDirs, m_lstExcludeDirs, m_strIncludeDirs, m_lstIncludeDirs, name,
                m_bNoCaseDirs)) {
        return false;
    }
    Store(name, prefix, out);
    return true;
}

void CFileScanner::Store(const std::u16string& name, const std::u16string& prefix,
                         StringList& out) const {
    if (m_bFullPath) {
        out.Append(prefix, name);
    } else {
        out.Append(name);
    }
}
