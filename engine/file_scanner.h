// CFileScanner: the filtered, sorted, optionally recursive walk of a tree.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/string_list.h"

class CDirSearch;
struct DirIdentity;

// One scanner serves one enumeration: construct it, set the public option
// fields, call Enumerate once, read *m_pFiles and *m_pDirs, destroy it.
//
// Each visited directory is read to its end, then its passing files (sorted
// ordinally) go to the files result and its passing subdirectories (sorted)
// to the directories result; with m_bRecursive those subdirectories are then
// visited in sorted order. So the files come in pre-order, and the
// directories as one sorted block per visit, the blocks in visiting order:
//
//   start/{A/{A1/{A1x/}}, B/{B1/}}
//   directories: A, B, A1, A1x, B1     files: start, A, A1, A1x, B, B1
//
// Patterns are matched against bare names. Exclusion is tested first and
// wins. An empty include text includes everything, but an include text of
// separators only (";;") has no tokens and so includes nothing of its kind.
// Entries are bare names, or with m_bFullPath the directory's path, the
// separator and the name.
//
// Nothing is reported: a directory that cannot be read contributes nothing
// further, and a directory already on the path from the start directory (a
// link loop) is listed but not entered. Running out of memory throws
// std::bad_alloc.
class CFileScanner {
public:
    CFileScanner();
    ~CFileScanner();
    CFileScanner(const CFileScanner&) = delete;
    CFileScanner& operator=(const CFileScanner&) = delete;

    // Replaces both result lists with the results of one walk from startDir.
    // An empty startDir gives empty lists. One trailing separator is removed,
    // after the empty test, so "/" lists the root and "/tmp/" is "/tmp".
    void Enumerate(std::u16string startDir);

    std::u16string m_strExcludeDirs;
    std::u16string m_strExcludeFiles;
    std::u16string m_strIncludeDirs;
    std::u16string m_strIncludeFiles;
    bool m_bRecursive = false;
    bool m_bFullPath = false;
    bool m_bNoCaseDirs = false;
    bool m_bNoCaseFiles = false;
    // Owned by the scanner and freed, and set to null, by its destructor.
    std::unique_ptr<StringList> m_pDirs;
    std::unique_ptr<StringList> m_pFiles;

private:
    void ScanDirectory(const std::u16string& dir);
    void FilterFile(const std::u16string& name, const std::u16string& prefix, StringList& out);
    void FilterDirectory(const std::u16string& name, const std::u16string& prefix, StringList& out);
    // Appends the entry as it is stored: the bare name, or prefix and name.
    void Store(const std::u16string& name, const std::u16string& prefix, StringList& out);

    StringList m_lstExcludeDirs;
    StringList m_lstExcludeFiles;
    StringList m_lstIncludeDirs;
    StringList m_lstIncludeFiles;

    // Shared by every visit: a directory is read to its end and closed before
    // its subdirectories are visited, so one search serves them all.
    std::unique_ptr<CDirSearch> m_pSearch;
    // The directories from the start down to the one being visited.
    std::vector<DirIdentity> m_arrPath;
    std::u16string m_strEntry;
};
