// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// CReadAhead: the directories of a walk, read by the walk itself and by worker
// threads ahead of it: the worker pool, and what ties the tree, the queue and
// the kept bases together.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/dir_bases.h"
#include "engine/dir_search.h"
#include "engine/read_queue.h"
#include "engine/read_tree.h"
#include "engine/string_list.h"
#include "engine/worker_thread.h"

// The walk stays on its own thread and in its own order: it takes up the
// directories one by one, and it alone, through its CWalkGuard, decides which
// of them it enters. With no workers it reads every directory itself and no
// thread is started; workers only read ahead. A directory that the walk is
// sure to take up, once its parent is read, is queued for the workers at
// once, and they read the queued directories earliest in walk order first:
//
// - the subdirectories reached by their own names, of a directory that the
//   guard says is entered by its own name (CWalkGuard::EntersByOwnName, the
//   one part of the rule that does not hang on walk order);
// - the subdirectories of a directory reached through a link, once the walk
//   has entered it (Expand).
//
// A link is not read ahead: whether it is entered depends on what the walk
// entered before it, so the walk reads it itself when it comes to it. Free
// cancels whatever is still queued or being read below what it frees.
//
// Nothing is lost to a shortage. Each directory opens from the descriptor of
// its nearest ancestor still open (CDirBase); the walk keeps a bounded number
// of those, fewer after the system ran short. An open that finds no
// descriptor free closes a kept one and tries again; a worker that still
// finds none, or that runs out of memory, leaves its directory to the walk
// and stops, and the walk waits for the workers' descriptors before it calls
// a directory unreadable ("Too many open files"). A thread that cannot start
// only makes the walk slower.
//
// Bounded: the listings read but not yet taken up stay under a budget of
// bytes (the workers wait, the walk never does: a directory nobody has taken
// up it reads itself).
//
// As many reads in flight as the file system rewards: the walk starts with
// startWorkers (one fewer than the processors) and, each time the workers
// have finished about two reads apiece, weighs their reads' wall time
// against their processor time (ThreadCpuTime: a worker's first eight
// reads, then one in eight). While reads mostly wait (wall at least four
// times the processor time, and the processors not half busy with them) and
// requests are queued with no worker idle, it doubles the workers, up to
// mostWorkers; while they mostly compute (wall under twice the processor
// time, or the processors half busy with them) it retires half of those
// above startWorkers. Workers added that finish no more reads a second
// than before were waiting on something more threads do not shorten: they
// retire, and after twice the count grows no more in that walk. A thread or
// its memory refused ends the growing, and WorkersThatFit bounds it under an
// address-space limit.
//
// The parts, each in a file of its own: the tree of directories
// (engine/read_tree.h: ReadNode, walk order, the freeing of nodes by the
// threads that allocated them), the kept bases (engine/dir_bases.h), the
// queue and its states (engine/read_queue.h); the worker pool is this
// class's, in engine/read_workers.cpp, and the rest (reading a directory,
// taking it up, freeing it) in engine/read_ahead.cpp.
//
// Locking: one lock, m_mutex, held only for a few steps at a time and taken
// by every thread through LockSoon. It guards the queue (m_queue) and the
// nodes' states as they change, the kept bases (m_bases, see there), the
// worker pool's counts and timing sums, the waits (m_pAwaited,
// m_bAwaitingAny) and m_bStop; each field below says what guards it. A
// node's listing is written only by the thread that reads it and read by
// the walk once it is Done (engine/read_tree.h). The worker threads and the
// readers (m_arrReaders) are the walk's alone: it starts and joins them.
//
//   CReadAhead ahead(prefix, workers, read, fullPath, descend, budget);
//   Node& root = ahead.Start();
//   DirListing& listing = ahead.Take(root);   // waits, or reads here
//   ... hand the listing on, Release(root), Take each Child(root, i), Free ...
class CReadAhead {
public:
    using Node = ReadNode;
    // Reads the open search to its end into files and dirs (empty when
    // given), filtered and sorted as stored, and sets listing's links, and
    // its error when the reading broke off. Called on several threads at
    // once; it leaves the search open.
    using Reader = std::function<void(CDirSearch& search, DirListing& listing, StringList& files,
                                      StringList& dirs)>;

    // Starts startWorkers threads (fewer when the system refuses more) for
    // a walk from the directory startPrefix (its path and a separator), and
    // may run up to mostWorkers of them while reads wait on the file system.
    // fullPath says whether the entries of dirs are paths or bare names;
    // without descend no subdirectory is ever made. Once *pStopAsked (when
    // given) is true, neither a worker nor the walk, waiting in Take, takes
    // up another directory: the walk is ending.
    CReadAhead(std::u16string startPrefix, unsigned startWorkers, unsigned mostWorkers,
               Reader reader, bool fullPath, bool descend, std::size_t budgetBytes,
               const std::atomic<bool>* pStopAsked = nullptr);
    // Stops the workers and joins them, also when the walk ends by an
    // exception.
    ~CReadAhead();
    CReadAhead(const CReadAhead&) = delete;
    CReadAhead& operator=(const CReadAhead&) = delete;

    // The start directory, reached by its own name.
    Node& Start();
    // The node's path and one separator, built now from the names of the
    // nodes above it: each keeps only its own name.
    std::u16string PathOf(const Node& node) const;
    // The node's listing, read by a worker or, when none has taken it up,
    // here. Throws std::bad_alloc when the walk itself runs out of memory.
    DirListing& Take(Node& node);
    // The node of entry index of the node's dirs, once its listing is taken.
    static Node* Child(Node& node, std::size_t index);
    static std::size_t ChildCount(const Node& node);
    // The node, reached through a link, has been entered: its children are
    // made and queued.
    void Expand(Node& node);
    // The walk is done with the listing's text (what of it is not taken).
    void Release(Node& node);
    // The walk is done with the child and everything below it.
    void Free(Node& parent, std::size_t index);

private:
    // What one thread reads with: its search, and lists lent to each listing
    // while it is read, so that their storage serves one directory after
    // another. Its thread's alone, but for thread and frees.
    struct ReaderState {
        CDirSearch search;
        StringList scratchFiles;
        StringList scratchDirs;
        std::vector<DirIdentity> path;
        // The path an open is given (below the base), and the whole path
        // the test fault hook sees.
        std::u16string openPath;
        std::u16string wholePath;
        // The node whose base the read opens from, or null; acquired and
        // given back under the lock (CDirBases).
        Node* pBased = nullptr;
        // The directory just read, kept open for its children until
        // CompleteRead hands it to its node.
        CDirBase kept;
        // The worker thread that reads with this state: the walk's, which
        // starts and joins it.
        CWorkerThread thread;
        // What this thread is to free, handed over by any thread; frees.bRetired
        // says it has left its loop (then whoever hands it a node frees it).
        FreeLists frees;
    };

    // The worker pool (engine/read_workers.cpp).
    //
    // A worker's loop: it takes the earliest queued node, reads it and
    // completes it, until it is stopped, retired, or short of descriptors
    // or memory.
    void ServeQueue(ReaderState& reader);
    // Weighs the workers' recent reads and starts or retires workers; on the
    // walk's thread.
    void AdjustWorkers();
    // Starts up to count more workers; false once the system refused one.
    bool StartWorkers(unsigned count);
    // Stops every worker and joins it.
    void StopWorkers();
    // Stops the workers after the walk ran out of memory, to go on alone.
    void GoAlone();

    // Reading (engine/read_ahead.cpp).
    //
    // Reads the node on this thread (the walk's when walk) and makes its
    // children when they are to be read ahead; returns the bytes it holds.
    // The reader's base is acquired.
    std::size_t Read(ReaderState& reader, Node& node, bool walk);
    // Opens the node from the reader's base, through any shortage of
    // descriptors that can be freed or (the walk) waited out.
    DirOpen Open(ReaderState& reader, Node& node, bool walk);
    // The node's path and separator, for a read on the walk's thread: built
    // from the path it built last, which in walk order is nearly always the
    // parent's, so that a deep tree's paths cost what they hold, not a walk
    // up the tree each. Valid until the next call.
    const std::u16string& WalkPathOf(const Node& node);
    // Whether node, reached by its own name, is sure to be entered, asked
    // of the nearest ancestors alone; false too when they cannot tell.
    static bool EnteredByOwnNameNearby(ReaderState& reader, const Node& node);
    // The earliest queued node, taken off the queue for the walk to read,
    // or null.
    Node* ClaimNext();
    // Reads the node on the walk's thread and completes it.
    void ReadOnWalk(Node& node);
    // Publishes a node read by reader: its base, its bytes, its children,
    // its state Done. With the lock held.
    void CompleteRead(ReaderState& reader, Node& node, std::size_t bytes);
    // Makes the node's children on the thread whose reader is maker.
    void MakeChildren(Node& node, ReaderState& maker);
    // Queues the children that are read ahead and wakes workers for them;
    // with the lock held. From the walk's Expand, the first of them is the
    // walk's next, which it reads itself unless a worker is about anyway:
    // no worker is woken for it.
    void QueueChildren(Node& node, bool walkTakesFirst = false);
    // Takes the node and what lies below it off the queue, waiting for those
    // being read, and gives back their bytes and bases. With the lock held.
    void Cancel(Node& node, std::unique_lock<std::mutex>& lock);
    // Frees what was left to every reader; no worker runs.
    void FreeAllDeadNodes();

    // Set once by the constructor.
    Reader m_fnRead;
    bool m_bFullPath;
    bool m_bDescend;
    std::size_t m_nBudget;

    std::mutex m_mutex;
    std::condition_variable m_cvWork; // queued work, budget freed, stop
    std::condition_variable m_cvDone; // a listing finished
    // Under m_mutex.
    CReadQueue m_queue;
    // The worker pool's counts, under m_mutex.
    std::size_t m_nIdle = 0;    // workers waiting for work
    std::size_t m_nReading = 0; // workers reading a node
    unsigned m_nWorkers = 0;    // workers started and not yet retired
    unsigned m_nRetiring = 0;   // of those, how many are to retire
    const unsigned m_nStartWorkers;
    unsigned m_nMostWorkers;
    // The wall and processor time of the workers' reads since the walk last
    // weighed them, and how many reads the workers have finished in all
    // (changed under m_mutex; also read by the walk outside it, to know
    // when to weigh).
    std::int64_t m_nReadWallNs = 0;
    std::int64_t m_nReadCpuNs = 0;
    std::uint64_t m_nReadsTimed = 0;    // the reads those times are of
    std::size_t m_nFinishedWeighed = 0; // m_nReadsFinished when last weighed
    std::atomic<std::size_t> m_nReadsFinished{0};
    const std::int64_t m_nProcessors;
    const std::int64_t m_nCpuGrainNs;
    const unsigned m_nTimedEvery; // a worker times one read in this many
    // The walk's (AdjustWorkers): when it weighs the reads next, and when it
    // did last.
    std::size_t m_nNextWeighing;
    std::chrono::steady_clock::time_point m_tLastWeighing;
    // The walk's: whether the last weighing added workers, to how many from
    // how many, and the reads a second the workers finished before.
    bool m_bJustGrew = false;
    unsigned m_nGrownFrom = 0;
    std::int64_t m_nRateBeforeGrowth = 0;
    unsigned m_nUnpaidGrowths = 0;
    bool m_bStop = false; // under m_mutex
    // The walk's stop, set on any thread; null when it has none.
    const std::atomic<bool>* const m_pStopAsked;
    bool StopAsked() const {
        return m_pStopAsked != nullptr && m_pStopAsked->load(std::memory_order_relaxed);
    }
    // No worker runs (none started, or all stopped); written by the walk
    // only while no worker runs, read by any thread.
    bool m_bAlone = true;
    // The walk's waits, under m_mutex: for a node, or for any worker's read.
    const Node* m_pAwaited = nullptr;
    bool m_bAwaitingAny = false;
    // The kept bases; see engine/dir_bases.h for what the lock guards there.
    CDirBases m_bases;
    // The bytes of listings read and not yet released: changed under the
    // lock or by the walk (which gives back bytes without it), read anywhere
    // as a hint.
    std::atomic<std::size_t> m_nUnconsumed{0};

    std::u16string m_strStartPrefix; // the start's path and a separator
    // The walk's thread alone: the nodes of the path WalkPathOf built last,
    // from the start down (Free cuts it where it frees one of them), where
    // each one's part of the path ends, the path, and a scratch list.
    std::vector<const Node*> m_arrWalkChain;
    std::vector<std::size_t> m_arrWalkEnds;
    std::u16string m_strWalkPath;
    std::vector<const Node*> m_arrWalkBelow;
    std::unique_ptr<Node> m_pRoot;
    // The walk's alone: the first for the walk's own reads, then one a
    // worker, running or retired (a retired one is started again before a
    // new one is made).
    std::vector<std::unique_ptr<ReaderState>> m_arrReaders;
};
