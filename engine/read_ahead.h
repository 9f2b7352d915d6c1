// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// CReadAhead: worker threads that read a walk's directories before the walk takes them up.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/dir_search.h"
#include "engine/string_list.h"

// One directory as the walk takes it up: read to its end, filtered, sorted.
struct DirListing {
    std::u16string prefix; // the directory's path and one separator
    bool opened = false;   // false: it could not be read, and the rest is empty
    DirIdentity identity;
    // Filled by the reader: the passing files and subdirectories, sorted, as
    // they are stored.
    StringList files;
    StringList dirs;
    // The entries of dirs that are links to directories, with their targets.
    std::vector<std::pair<std::size_t, DirIdentity>> links;
    // What the walk takes up: files and dirs, their text moved to storage
    // that HandOver gives to the results.
    std::vector<std::u16string_view> fileViews;
    std::vector<std::u16string_view> dirViews;

    const DirIdentity* LinkTargetOf(std::size_t dirIndex) const;
};

// The walk itself stays on its own thread and in its own order: it takes up
// the directories one by one, and it alone decides which of them it enters.
// What it leaves to the workers is the reading. A directory that the walk is
// sure to take up, once its parent is read, is queued for the workers at
// once, and they read the queued directories earliest in walk order first:
//
// - the subdirectories reached by their own names, of a directory that the
//   walk will enter, which is any such directory that is not on the path
//   from the start to itself (the one rule of entering that does not depend
//   on walk order);
// - the subdirectories of a directory reached through a link, once the walk
//   has entered it (Expand).
//
// A link is not read ahead: whether it is entered depends on what the walk
// entered before it, so the walk reads it itself when it comes to it.
//
// Bounded: the listings read but not yet taken up stay under a budget of
// bytes (the workers wait, the walk never does: a directory nobody has taken
// up it reads itself), and each worker holds at most one descriptor, only
// while it reads. A failure in a worker (std::bad_alloc) stops every worker
// and is rethrown to the walk by its next Take.
//
//   CReadAhead ahead(prefix, workers, read, fullPath, budget);
//   Node& root = ahead.Start();
//   const DirListing& listing = ahead.Take(root);   // waits, or reads here
//   ... copy the listing out, Release(root), Take each Child(root, i) ...
class CReadAhead {
public:
    struct Node;
    // Fills listing's opened, identity, files, dirs and links (its prefix
    // set) by reading it with search, which it leaves closed. Called on
    // several threads at once.
    using Reader = std::function<void(CDirSearch& search, DirListing& listing)>;

    // Starts up to workers threads (fewer when the system refuses more) for
    // a walk from the directory startPrefix (its path and a separator).
    // fullPath says whether the entries of dirs are paths or bare names.
    CReadAhead(std::u16string startPrefix, unsigned workers, Reader reader, bool fullPath,
               std::size_t budgetBytes);
    // Stops the workers and joins them, also when the walk ends by an
    // exception.
    ~CReadAhead();
    CReadAhead(const CReadAhead&) = delete;
    CReadAhead& operator=(const CReadAhead&) = delete;

    // The start directory, reached by its own name.
    Node& Start();
    // The node's listing, read by a worker or, when none has taken it up,
    // here. A listing that could not be opened by a worker is tried once more
    // here, since the worker may only have run out of descriptors.
    DirListing& Take(Node& node);
    // The node of entry index of the node's dirs, once its listing is taken.
    // Null when the node is not to be entered (its children are not made).
    Node* Child(Node& node, std::size_t index);
    static std::size_t ChildCount(const Node& node);
    // The node, reached through a link, has been entered: its children are
    // made and queued.
    void Expand(Node& node);
    // The walk has copied the listing out and is done with its text.
    void Release(Node& node);
    // The walk is done with the node and everything below it.
    void Free(Node& parent, std::size_t index);
    // The walk is complete: joins the workers, and gives the results the
    // storage of the text of every view taken up.
    void HandOver(StringList& files, StringList& dirs);

private:
    // Text that a reader stored once and the results keep: large blocks,
    // which come straight from the system, rather than a block a listing
    // from a thread's heap, which grows a page at a time.
    class CTextBank {
    public:
        std::u16string_view Store(std::u16string_view text);
        std::vector<std::unique_ptr<char16_t[]>> m_arrBlocks;

    private:
        char16_t* m_pFree = nullptr;
        std::size_t m_nFree = 0;
    };
    // What one thread reads with.
    struct ReaderState {
        CDirSearch search;
        CTextBank files;
        CTextBank dirs;
        // Lent to each listing while it is read, so that their storage
        // serves one directory after another.
        StringList scratchFiles;
        StringList scratchDirs;
    };

    struct WalkOrder {
        bool operator()(const Node* left, const Node* right) const;
    };

    void Work(ReaderState& reader);
    // Keeps the start directory open as the base of the reader's opens, so
    // that each looks up the path below the start only.
    void KeepStartAsBase(ReaderState& reader);
    // Reads the node on this thread and makes its children when they are to
    // be read ahead; returns the bytes it holds.
    std::size_t Read(ReaderState& reader, Node& node);
    void Stop();
    // The earliest queued node, taken off the queue, or null.
    Node* ClaimNext();
    // Takes the earliest queued node off the queue; with the lock held.
    Node* PopEarliest();
    // Reads the node on the walk's thread and publishes it.
    void ReadHere(Node& node);
    // Publishes a node read: its bytes, its children, its state. With the
    // lock held.
    void Finish(Node& node, std::size_t bytes);
    void MakeChildren(Node& node);
    // Queues the children that are read ahead; with the lock held.
    void Publish(Node& node);

    Reader m_fnRead;
    bool m_bFullPath;
    std::size_t m_nBudget;

    std::mutex m_mutex;
    std::condition_variable m_cvWork; // queued work, budget freed, stop
    std::condition_variable m_cvDone; // a listing finished, or a failure
    // The queued nodes, sorted: the earliest in walk order last.
    std::vector<Node*> m_arrQueued;
    std::size_t m_nIdle = 0; // workers waiting for work
    bool m_bStop = false;
    std::exception_ptr m_pError;
    const Node* m_pAwaited = nullptr; // what the walk waits for
    // Outside the lock too: the walk gives back bytes, and looks for a
    // failure, without taking it.
    std::atomic<std::size_t> m_nUnconsumed{0};
    std::atomic<bool> m_bFailed{false};

    std::unique_ptr<Node> m_pRoot;
    // One a worker, and the last for the walk's own reads.
    std::vector<std::unique_ptr<ReaderState>> m_arrReaders;
    std::vector<std::thread> m_arrWorkers;
};
