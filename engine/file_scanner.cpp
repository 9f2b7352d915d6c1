// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
#include "engine/file_scanner.h"

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "engine/dir_search.h"
#include "engine/path_separator.h"
#include "engine/processors.h"
#include "engine/wildcard.h"

namespace {

// The listings read ahead and not yet taken up, at most.
constexpr std::size_t kReadAheadBytes = std::size_t{8} << 20;

// Why a link to a directory of unknown identity is not entered.
constexpr const char* kNoIdentity =
    "its file system gives it no identity, so a loop cannot be ruled out";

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
            const std::u16string& name, const CCaseFold* fold) {
    if (!excludeText.empty() && MatchAny(exclude, name, fold)) {
        return false;
    }
    return includeText.empty() || MatchAny(include, name, fold);
}

// The scanner's own result lists as a sink.
class CListSink final : public CWalkSink {
public:
    CListSink(StringList& files, StringList& dirs) : m_files(files), m_dirs(dirs) {}
    bool OnDirectory(DirListing& listing) override {
        MoveEntries(listing, Listed::Dirs, m_dirs);
        MoveEntries(listing, Listed::Files, m_files);
        return true;
    }

private:
    StringList& m_files;
    StringList& m_dirs;
};

} // namespace

void MoveEntries(DirListing& listing, Listed which, StringList& out) {
    const bool dirs = which == Listed::Dirs;
    const std::vector<std::u16string_view>& names = dirs ? listing.dirViews : listing.fileViews;
    std::unique_ptr<char16_t[]>& text = dirs ? listing.dirText : listing.fileText;
    if (!listing.prefix.empty()) {
        for (std::u16string_view name : names) {
            out.Append(listing.prefix, name);
        }
        return;
    }
    out.AppendViews(names);
    if (text) {
        out.AdoptBlock(std::move(text));
    }
}

void CWalkSink::OnUnreadable(std::u16string_view, const std::string&) {}

void CWalkSink::OnNotEntered(std::u16string_view path, const std::string& reason) {
    OnUnreadable(path, reason);
}

CFileScanner::CFileScanner()
    : m_nThreads(kMaxThreads), m_nReadAheadBytes(kReadAheadBytes),
      m_pDirs(std::make_unique<StringList>()), m_pFiles(std::make_unique<StringList>()) {}

CFileScanner::~CFileScanner() {
    m_pDirs.reset();
    m_pFiles.reset();
}

bool CFileScanner::Enumerate(std::u16string startDir) {
    m_pFiles->RemoveAll();
    m_pDirs->RemoveAll();
    CListSink sink(*m_pFiles, *m_pDirs);
    try {
        return Enumerate(std::move(startDir), sink);
    } catch (...) {
        m_pFiles->RemoveAll();
        m_pDirs->RemoveAll();
        throw;
    }
}

bool CFileScanner::Enumerate(std::u16string startDir, CWalkSink& sink) {
    // A stop asked is for one walk, however this one ends.
    struct ForgetStop {
        std::atomic<bool>& stopAsked;
        ~ForgetStop() { stopAsked.store(false, std::memory_order_relaxed); }
    } forgetStop{m_bStopAsked};
    if (startDir.empty()) {
        return !StopAsked();
    }
    m_strStartGiven = startDir;
    if (startDir.back() == kPathSeparator) {
        startDir.pop_back();
    }
    // The user's locale as the environment names it now, for this walk
    // alone: the process's is left as it is. One that is named but not
    // installed folds as the C locale does, ASCII letters, rather than give
    // an empty tree.
    m_pFold.reset();
    if (m_bNoCaseDirs || m_bNoCaseFiles) {
        m_pFold = std::make_unique<CCaseFold>();
    }
    // Each run starts from the texts as they are now.
    m_lstExcludeDirs.RemoveAll();
    m_lstExcludeFiles.RemoveAll();
    m_lstIncludeDirs.RemoveAll();
    m_lstIncludeFiles.RemoveAll();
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
    if (StopAsked()) {
        return false;
    }
    // Started only now, after the locale and the patterns are set: the
    // workers read both.
    std::u16string prefix;
    prefix.reserve(startDir.size() + 1);
    prefix.append(startDir).push_back(kPathSeparator);
    // At most m_nThreads reads in flight, the walk's own among them; the
    // read-ahead starts one a processor and adds more while they wait.
    const unsigned reads = m_bRecursive ? std::min(std::max(m_nThreads, 1U), kMaxThreads) : 1;
    CReadAhead ahead(
        std::move(prefix), std::min(reads, ProcessorsAvailable()) - 1, reads - 1,
        [this](CDirSearch& search, DirListing& listing, StringList& files, StringList& dirs) {
            ReadListing(search, listing, files, dirs);
        },
        m_bFullPath, m_bRecursive, m_nReadAheadBytes, &m_bStopAsked);
    return Walk(ahead, sink);
}

bool CFileScanner::Walk(CReadAhead& ahead, CWalkSink& sink) {
    // The directories entered and not yet left, from the start down, each
    // with the index of its next child: all a level costs the walk itself.
    struct Level {
        CReadAhead::Node* node;
        const DirListing* listing;
        std::size_t next;
    };
    std::vector<Level> stack;
    bool sinkEnded = false;
    if (const DirListing* listing = Visit(ahead, ahead.Start(), nullptr, sink, sinkEnded)) {
        stack.push_back({&ahead.Start(), listing, 0});
    }
    while (!sinkEnded && !stack.empty()) {
        // Before anything more is read or freed: a stop leaves the rest to
        // ~CReadAhead, which waits for no more than the reads in progress.
        if (StopAsked()) {
            return false;
        }
        Level& level = stack.back();
        if (level.next > 0) {
            ahead.Free(*level.node, level.next - 1);
        }
        if (level.next == CReadAhead::ChildCount(*level.node)) {
            m_guard.Leave();
            stack.pop_back();
            continue;
        }
        const std::size_t index = level.next++;
        CReadAhead::Node& child = *CReadAhead::Child(*level.node, index);
        const DirIdentity* pLinkTarget = level.listing->LinkTargetOf(index);
        if (const DirListing* listing = Visit(ahead, child, pLinkTarget, sink, sinkEnded)) {
            stack.push_back({&child, listing, 0});
        }
    }
    return !sinkEnded;
}

const DirListing* CFileScanner::Visit(CReadAhead& ahead, CReadAhead::Node& node,
                                      const DirIdentity* pLinkTarget, CWalkSink& sink,
                                      bool& sinkEnded) {
    const bool throughLink = pLinkTarget != nullptr;
    if (throughLink && !m_guard.MayEnterLink(*pLinkTarget)) {
        if (!CWalkGuard::Known(*pLinkTarget)) {
            sink.OnNotEntered(SinkPathOf(ahead, node), kNoIdentity);
        }
        return nullptr;
    }
    DirListing& listing = ahead.Take(node);
    // Read after the stop, it may be cut short: neither whole nor unreadable.
    if (StopAsked()) {
        sinkEnded = true;
        return nullptr;
    }
    if (!listing.error.empty()) {
        sink.OnUnreadable(SinkPathOf(ahead, node), listing.error);
    }
    if (!listing.opened) {
        return nullptr;
    }
    if (!m_guard.Enter(listing.identity, throughLink)) {
        // The link was listed with a known target, but what opened has none.
        if (throughLink && !CWalkGuard::Known(listing.identity)) {
            sink.OnNotEntered(SinkPathOf(ahead, node), kNoIdentity);
        }
        return nullptr;
    }
    // Reached through a link, it is read ahead below only now that it is
    // entered; its children are made from the listing, so before it goes.
    ahead.Expand(node);
    if (!sink.OnDirectory(listing)) {
        sinkEnded = true;
        return nullptr;
    }
    if (!listing.unreadableLinks.empty()) {
        const std::u16string path = ahead.PathOf(node);
        for (const auto& [name, reason] : listing.unreadableLinks) {
            sink.OnUnreadable(path + name, reason);
        }
    }
    ahead.Release(node);
    return &listing;
}

std::u16string CFileScanner::SinkPathOf(CReadAhead& ahead, CReadAhead::Node& node) const {
    if (&node == &ahead.Start()) {
        return m_strStartGiven;
    }
    std::u16string path = ahead.PathOf(node);
    path.pop_back();
    return path;
}

void CFileScanner::ReadListing(CDirSearch& search, DirListing& listing, StringList& files,
                               StringList& dirs) const {
    LinkAddresses links;
    // Kept by each reading thread from one directory to the next: made
    // afresh, it would be allocated again for each directory's first name
    // longer than a string holds in place.
    thread_local std::u16string entry;
    bool isDirectory = false;
    DirIdentity target;
    std::string reason;
    // The stop is looked at before each entry, so that it waits for one
    // entry at most, however slow the file system and long the directory.
    while (!StopAsked() && search.Next(entry, isDirectory)) {
        if (search.LinkUnreadable(reason)) {
            listing.unreadableLinks.emplace_back(entry, reason);
        }
        if (!isDirectory) {
            FilterFile(entry, files);
        } else if (FilterDirectory(entry, dirs) && search.LinkTarget(target)) {
            links.emplace_back(dirs.At(dirs.Count() - 1).data(), target);
        }
    }
    listing.error = search.ErrorText();
    // Named in the order of the names, as the list is, not as they were read.
    std::sort(listing.unreadableLinks.begin(), listing.unreadableLinks.end());
    dirs.SortOrdinal();
    files.SortOrdinal();
    listing.links = IndexLinks(dirs, links);
}

void CFileScanner::FilterFile(const std::u16string& name, StringList& out) const {
    if (Passes(m_strExcludeFiles, m_lstExcludeFiles, m_strIncludeFiles, m_lstIncludeFiles, name,
               m_bNoCaseFiles ? m_pFold.get() : nullptr)) {
        out.Append(name);
    }
}

bool CFileScanner::FilterDirectory(const std::u16string& name, StringList& out) const {
    if (!Passes(m_strExcludeDirs, m_lstExcludeDirs, m_strIncludeDirs, m_lstIncludeDirs, name,
                m_bNoCaseDirs ? m_pFold.get() : nullptr)) {
        return false;
    }
    out.Append(name);
    return true;
}
