#include "engine/file_scanner.h"

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "engine/case_fold.h"
#include "engine/dir_search.h"
#include "engine/path_separator.h"
#include "engine/wildcard.h"

namespace {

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
    : m_pDirs(std::make_unique<StringList>()), m_pFiles(std::make_unique<StringList>()),
      m_pSearch(std::make_unique<CDirSearch>()) {}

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
    ScanDirectory(startDir, nullptr);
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
    // The passing links to directories, by the address of their stored
    // entry: stored characters never move, so the address names the entry
    // through the sort.
    std::vector<std::pair<const char16_t*, DirIdentity>> links;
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
        const auto byAddress = [](const auto& left, const auto& right) {
            return std::less<>()(left.first, right.first);
        };
        std::sort(links.begin(), links.end(), byAddress);
        std::u16string subdirectory;
        for (std::u16string_view entry : localDirs) {
            if (m_bFullPath) {
                subdirectory.assign(entry);
            } else {
                subdirectory.assign(prefix).append(entry);
            }
            const DirIdentity* pTarget = nullptr;
            const auto link = std::lower_bound(links.begin(), links.end(),
                                               std::pair(entry.data(), DirIdentity{}), byAddress);
            if (link != links.end() && link->first == entry.data()) {
                pTarget = &link->second;
            }
            ScanDirectory(subdirectory, pTarget);
        }
        m_pSearch->Ascend();
    }
    m_guard.Leave();
}

void CFileScanner::FilterFile(const std::u16string& name, const std::u16string& prefix,
                              StringList& out) {
    if (Passes(m_strExcludeFiles, m_lstExcludeFiles, m_strIncludeFiles, m_lstIncludeFiles, name,
               m_bNoCaseFiles)) {
        Store(name, prefix, out);
    }
}

bool CFileScanner::FilterDirectory(const std::u16string& name, const std::u16string& prefix,
                                   StringList& out) {
    if (!Passes(m_strExcludeDirs, m_lstExcludeDirs, m_strIncludeDirs, m_lstIncludeDirs, name,
                m_bNoCaseDirs)) {
        return false;
    }
    Store(name, prefix, out);
    return true;
}

void CFileScanner::Store(const std::u16string& name, const std::u16string& prefix,
                         StringList& out) {
    if (m_bFullPath) {
        out.Append(prefix, name);
    } else {
        out.Append(name);
    }
}
