// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// CFileScanner: the filtered, sorted, optionally recursive walk of a tree.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "engine/read_ahead.h"
#include "engine/string_list.h"
#include "engine/walk_guard.h"

class CCaseFold;
class CDirSearch;

// Where a walk hands its results, directory by directory, as it takes each
// one up, in walk order: CFileScanner's result lists are one such sink,
// zendrel-scan's output another.
class CWalkSink {
public:
    // One directory's passing subdirectories (listing.dirViews) and files
    // (listing.fileViews), sorted, by their names alone: each entry as the
    // walk lists it is listing.prefix and the name (MoveEntries), so that
    // with full paths the directory's part is stored once, not once an
    // entry. The views stay valid until the call returns, or for as long as
    // the sink keeps the block it may take (listing.dirText,
    // listing.fileText). False ends the walk at once.
    //
    //   walking /src with full paths, its directory lib:
    //   listing.prefix u"/src/lib/", listing.fileViews {u"a.cpp", u"b.cpp"}
    virtual bool OnDirectory(DirListing& listing) = 0;
    // A directory that could not be read, or whose reading broke off: its
    // path (the start directory as it was given, any other as the walk
    // formed it, without the last separator) and why. The walk goes on.
    virtual void OnUnreadable(std::u16string_view path, const std::string& reason);
    // A directory listed but not entered because the walk cannot rule out
    // a loop through it (a link to a directory whose file system gives it
    // no identity): its path, as OnUnreadable has it, and why. The walk
    // goes on. By default it is heard as unreadable, which to the listing
    // it is.
    virtual void OnNotEntered(std::u16string_view path, const std::string& reason);

protected:
    ~CWalkSink() = default;
};

// Which of a listing's two lists.
enum class Listed { Dirs, Files };

// Appends one of the listing's lists to out, each entry as the walk lists
// it: listing.prefix and the name. With bare names (no prefix) the list's
// own block moves into out and nothing is copied; with full paths each
// entry is copied once, prefix and name, into out's storage. Throws
// std::bad_alloc.
//
//   bool OnDirectory(DirListing& listing) override {
//       MoveEntries(listing, Listed::Files, m_files);   // "/src/lib/a.cpp", ...
void MoveEntries(DirListing& listing, Listed which, StringList& out);

// A scanner may run any number of enumerations, one after another: set the
// public option fields, call Enumerate, read *m_pFiles and *m_pDirs; each run
// gives what a fresh scanner would. Two scanners may run on two threads.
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
// Symbolic links are followed: a link to a directory is a directory, filtered
// and listed like one, and a dangling link or a link to a file is a file. A
// walk enters directories by the rule of engine/walk_guard.h, so it ends
// however the links are laid out: a link is entered only when its target has
// not been entered yet in this walk (by any path, in walk order), and a
// directory reached by its own name is entered unless it is already on the
// path from the start (a bind mount loop). With m_bRecursive:
//
//   start/{a/f, b -> a, c -> z, z/g}
//   files: a/f, c/g, z/g   (b is listed as a directory but not entered;
//                           c comes first to z, which is then entered by name)
//
// A directory that cannot be read contributes nothing further; only a sink
// hears of it. Nor does a link to a directory of unknown identity, which is
// listed but not entered, as no loop can be ruled out there: a sink hears
// of it too (OnNotEntered). No directory is skipped for want of descriptors, and neither
// the length of a path nor the links along it limit the walk (see
// engine/read_ahead.h). Running out of memory throws std::bad_alloc when the
// walk itself cannot go on; a worker thread that runs out leaves its work to
// the walk. Every thread has ended when Enumerate returns or throws.
//
// RequestStop, from any thread, ends a walk at its next entry: each thread
// that reads finishes at most the entry or the open it is in, no thread takes
// up another directory, and Enumerate returns false. The directory whose
// reading was cut short is neither handed on nor called unreadable.
//
// With m_nThreads above 1 a recursive walk has worker threads read
// directories ahead of it (engine/read_ahead.h), and the results are byte for
// byte those of one thread: the walk still takes the directories up one by
// one in the order above and alone decides what it enters; with one thread
// it is the same walk with no worker, and starts no thread.
class CFileScanner {
public:
    CFileScanner();
    ~CFileScanner();
    CFileScanner(const CFileScanner&) = delete;
    CFileScanner& operator=(const CFileScanner&) = delete;

    // Replaces both result lists with the results of one walk from startDir.
    // An empty startDir gives empty lists. One trailing separator is removed,
    // after the empty test, so "/" lists the root and "/tmp/" is "/tmp".
    // False when a stop ended it: the lists hold the directories taken up
    // before, each whole.
    bool Enumerate(std::u16string startDir);
    // The same walk with its results handed to sink as it goes, the result
    // lists left alone. False when the sink or a stop ended it.
    bool Enumerate(std::u16string startDir, CWalkSink& sink);
    // Safe from any thread: ends the walk under way, or the next one to
    // start if none is, as soon as its reads notice (see above). Enumerate
    // forgets it as it returns.
    //
    //   std::thread walk([&] { stopped = !scanner.Enumerate(dir, sink); });
    //   scanner.RequestStop();   // on Escape: the walk returns within a read
    void RequestStop() { m_bStopAsked.store(true, std::memory_order_relaxed); }

    std::u16string m_strExcludeDirs;
    std::u16string m_strExcludeFiles;
    std::u16string m_strIncludeDirs;
    std::u16string m_strIncludeFiles;
    bool m_bRecursive = false;
    bool m_bFullPath = false;
    bool m_bNoCaseDirs = false;
    bool m_bNoCaseFiles = false;
    // The one cap on reads in flight: a walk never reads with more threads,
    // however many it is asked for. zendrel-scan's help and manual page
    // name it.
    static constexpr unsigned kMaxThreads = 256;
    // How many reads a recursive walk may have in flight at once, its own
    // thread's included; 0 and 1 mean the walk alone, with no thread
    // started, and more than kMaxThreads count as kMaxThreads. A walk
    // starts with one read a processor (at most this) and adds workers up
    // to this while reads wait on the file system, as on a network share
    // (engine/read_ahead.h). The constructor sets kMaxThreads.
    unsigned m_nThreads;
    // The bytes of listings the workers may read ahead of the walk.
    std::size_t m_nReadAheadBytes;
    // Owned by the scanner and freed, and set to null, by its destructor.
    std::unique_ptr<StringList> m_pDirs;
    std::unique_ptr<StringList> m_pFiles;

private:
    // Walks the tree from the start, with a stack of its own rather than a
    // call a level, so that depth costs no stack. False when the sink ended
    // the walk.
    bool Walk(CReadAhead& ahead, CWalkSink& sink);
    bool StopAsked() const { return m_bStopAsked.load(std::memory_order_relaxed); }
    // Takes the node up: pLinkTarget is the target's identity when it was
    // reached through a link, from its listing, and null when reached by
    // its own name. Its listing (its links to directories are still there)
    // when it is entered and handed to the sink, else null; sinkEnded says
    // whether the sink ended the walk then.
    const DirListing* Visit(CReadAhead& ahead, CReadAhead::Node& node,
                            const DirIdentity* pLinkTarget, CWalkSink& sink, bool& sinkEnded);
    // The node's path as a sink hears it.
    std::u16string SinkPathOf(CReadAhead& ahead, CReadAhead::Node& node) const;
    // Reads, filters and sorts one open directory; on any thread.
    void ReadListing(CDirSearch& search, DirListing& listing, StringList& files,
                     StringList& dirs) const;
    // Each stores the name when it passes; the directory's, true then.
    void FilterFile(const std::u16string& name, StringList& out) const;
    bool FilterDirectory(const std::u16string& name, StringList& out) const;

    StringList m_lstExcludeDirs;
    StringList m_lstExcludeFiles;
    StringList m_lstIncludeDirs;
    StringList m_lstIncludeFiles;

    CWalkGuard m_guard;
    // The case fold of this walk, by the user's locale; null when case counts.
    std::unique_ptr<CCaseFold> m_pFold;
    // The start directory as Enumerate was given it, for what a sink hears.
    std::u16string m_strStartGiven;
    // Set by RequestStop on any thread; read by every thread of the walk.
    std::atomic<bool> m_bStopAsked{false};
};
