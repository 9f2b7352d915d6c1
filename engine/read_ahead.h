// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// CReadAhead: the directories of a walk, read by the walk itself and by worker
// threads ahead of it: what ties the tree, the requests and the kept bases
// together, and the worker pool.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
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
// thread is started; workers only read ahead.
//
// One owner per datum. The walk's thread alone owns the tree (ReadNode), the
// kept bases (CDirBases), the budget's count of bytes, and the worker-count
// policy with its timing sums. Workers only serve a queue of read requests
// (ReadRequest): a request carries a base the walk pinned, the path below it
// and where to keep the directory open as a base; the worker fills its
// listing with the Reader and puts it on the completion list. A worker
// never looks at a node of the tree: the block of children it makes is its
// own until the walk takes the request up, and the walk's from then on.
//
// The worker that reads a directory also prepares, in its request, what the
// walk would otherwise build for each child: the block of the children's
// nodes and their read requests (engine/read_queue.h). The walk takes up
// the completions whenever it takes up a directory or would wait: it gives
// each request to its node, adopts or closes the directory kept open, and
// only decides whether the children's reads go into the queue at once,
// which they do when the walk is sure to take them up:
//
// - the subdirectories reached by their own names, of a directory that the
//   guard says is entered by its own name (CWalkGuard::EntersByOwnName, the
//   one part of the rule that does not hang on walk order);
// - the subdirectories of a directory reached through a link, once the walk
//   has entered it (Expand).
//
// A link is not read ahead: whether it is entered depends on what the walk
// entered before it, so the walk reads it itself when it comes to it. Free
// withdraws what is still queued below what it frees and orphans what is
// being read, without waiting for it.
//
// Nothing is lost to a shortage. Each directory opens from the descriptor of
// its nearest ancestor still open (engine/dir_bases.h); the walk keeps a
// bounded number of those, more as it adds workers, fewer after the system
// ran short. A worker that finds no descriptor free, or runs out of memory,
// fails its request and stops; the walk reads that directory itself,
// closing bases nothing opens from, or waiting for the workers' reads to
// give descriptors back, before it calls a directory unreadable ("Too many
// open files"). A thread that
// cannot start only makes the walk slower.
//
// Bounded: the listings read and not yet released stay under a budget of
// bytes. The walk counts them; it tells the workers what it holds, and they
// hold off while that and the completions not yet taken up reach the budget.
// It tells them again each time a quarter of the budget has been freed: the
// walk never waits for the budget, as a directory nobody has read it reads
// itself. Once the walk comes to a directory not read yet, the workers read
// the earliest regardless, until it finds its directories read again: a
// budget full of directories further on would otherwise leave the walk to
// read all of what comes next itself.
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
// The parts, each in a file of its own: the tree (engine/read_tree.h), the
// kept bases (engine/dir_bases.h), the requests, their queue and their
// states (engine/read_queue.h); the worker pool in engine/read_workers.cpp,
// and the rest (the walk's reads, taking up, expanding and freeing) in
// engine/read_ahead.cpp.
//
// Locking: one lock, m_mutex, held only for a few steps at a time and taken
// through LockSoon. It guards only the request queue (m_queue, and the
// requests' moves into and out of it), the return lists
// (ReadThread::returns), the workers' counts (idle, reading, started,
// retiring, m_bStop), whether the walk waits for a completion, and whether
// it has caught up with the reads. The completion list (m_completions) is
// pushed without it and taken whole by the walk, and the bytes the walk
// last told the workers it holds (m_nHeldTold) are an atomic only the walk
// writes: the walk, which every thread waits for, never waits for a worker
// holding the lock to take up what is read. Every other field is the walk's
// thread's alone, or set once by the constructor; each says which. A
// request's other fields belong to whoever holds it in its state
// (engine/read_queue.h).
//
//   CReadAhead ahead(prefix, workers, mostWorkers, read, fullPath, descend, budget);
//   Node& root = ahead.Start();
//   DirListing& listing = ahead.Take(root);   // waits, or reads here
//   ... hand the listing on, Release(root), Take each Child(root, i), Free ...
class CReadAhead {
public:
    using Node = ReadNode;
    // Reads the open search to its end into files and dirs (empty when
    // given), their names filtered and sorted, and sets listing's links, and
    // its error when the reading broke off. Called on several threads at
    // once; it leaves the search open.
    using Reader = std::function<void(CDirSearch& search, DirListing& listing, StringList& files,
                                      StringList& dirs)>;

    // Starts startWorkers threads (fewer when the system refuses more) for
    // a walk from the directory startPrefix (its path and a separator), and
    // may run up to mostWorkers of them while reads wait on the file system.
    // fullPath says whether each listing holds its directory's path as its
    // prefix (DirListing::prefix);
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
    // What one thread reads with: its search, lists lent to each listing
    // while it is read, so that their storage serves one directory after
    // another, and the requests it makes for the children of what it reads;
    // its thread's alone. A worker's thread and return list are the walk's
    // to start and join, and under the lock.
    struct ReadThread {
        CDirSearch search;
        StringList scratchFiles;
        StringList scratchDirs;
        CRequestPool requests;
        ReturnList returns;
        CWorkerThread thread;
    };

    // The worker pool (engine/read_workers.cpp).
    //
    // A worker's loop: it takes the earliest queued request, reads it and
    // completes it, until it is stopped, retired, or short of descriptors
    // or memory.
    void ServeQueue(ReadThread& worker);
    // Weighs the workers' recent reads and starts or retires workers.
    void AdjustWorkers();
    // Starts up to count more workers; false once the system refused one.
    bool StartWorkers(unsigned count);
    // Stops every worker and joins it.
    void StopWorkers();
    // Stops the workers after the walk ran out of memory, to go on alone.
    void GoAlone();

    // Reading and taking up (engine/read_ahead.cpp), all on the walk's
    // thread but Fill.
    //
    // Reads the request's directory into it with reader's search, and
    // prepares its children (PrepareChildren); on any thread, touching no
    // node. Throws std::bad_alloc.
    void Fill(ReadRequest& request, ReadThread& reader) const;
    // Makes, in the request just read, the block of its children's nodes
    // and, with prepareChildren, the requests for those that are no links,
    // from reader's pool, as the walk would queue them; on any thread. Out
    // of memory, it prepares less (the walk then makes the rest).
    void PrepareChildren(ReadRequest& request, ReadThread& reader) const;
    // Aims request at child: it opens from from (null: by the whole path),
    // by the path below, the whole path (with the test fault hook) and the
    // full-path prefix of child's parent, each followed by child's name.
    void AimChild(ReadRequest& request, Node& child, KeptBase* from, std::u16string_view below,
                  std::u16string_view whole, bool hooked, std::u16string_view prefix) const;
    // Reads the node here, through any shortage of descriptors that can be
    // freed or waited out, and takes it up.
    void ReadOnWalk(Node& node);
    // Frees a descriptor for the walk's own open: closes a base nothing
    // opens from, or waits for a worker's read to end; false when neither
    // can be.
    bool FreeADescriptor();
    // Waits a moment, without the lock, for a completion; false when none
    // came (then the walk sleeps for one, the lock held again).
    bool AwaitCompletion(std::unique_lock<std::mutex>& lock);
    // With the lock held: queues what is ready (InsertPending; returns what
    // it returns), hands what is spent to the workers' return lists, and
    // notes the workers' counts.
    std::size_t HandOver();
    // Takes up a list of completions (and recycles the requests returned).
    void TakeUpAll(ReadRequest* completed);
    // Gives a read request to its node, adopts or closes the directory
    // kept open, and makes and queues the node's children when they are
    // read ahead.
    void TakeUp(ReadRequest& request);
    // Makes the node's children.
    void MakeChildren(Node& node);
    // Asks the workers to read the node's children: requests made (or the
    // prepared ones aimed again), their bases pinned, ready to queue
    // (m_arrPending).
    void RequestChildren(Node& node);
    // Readies count requests of the node's children, aimed at from, to
    // queue: from pinned once for them all, and the first promised places
    // for their own bases while there is room.
    void QueueChildren(Node& node, KeptBase* from, std::size_t count);
    // The requests of children that are not queued, or of the children
    // prepared in request, back to the walk's pool (and with those, the
    // nodes).
    void DropRequests(std::span<Node> children);
    void DropChildren(ReadRequest& request);
    // Queues what is ready and wakes a worker for it. From Expand, the
    // first is the walk's next, which it reads itself unless a worker is
    // about anyway. InsertPending does it with the lock held, and returns
    // how many requests went in; EndPending, without it, takes the rest
    // back (out of memory) and empties the list.
    void QueuePending(bool walkTakesFirst = false);
    std::size_t InsertPending(bool walkTakesFirst);
    void EndPending(std::size_t unqueued);
    // Takes m_arrPending[begin, end) back: the walk reads them itself.
    void Withdraw(std::size_t begin, std::size_t end);
    // A spare request of the walk's pool, and one given back spare.
    ReadRequest& Spare() { return m_arrThreads.front()->requests.Take(); }
    void Recycle(ReadRequest& request);
    // The request no longer opens from its base, nor holds the place it was
    // promised for its own: the pin and the promise go back to the bases.
    void GiveBackPlaces(ReadRequest& request);
    // The blocks of a listing's entries go back to the thread that
    // allocated them, in a spare request.
    void Spend(DirListing& listing, ReturnList* filler);
    // The same for all of a request's listing, its node gone or never to
    // have it: the request carries them, and is spare once they are freed.
    void SpendRead(ReadRequest& request);
    // Frees what Spend left for workers that have left; no lock.
    void FreeLeftovers();
    // Withdraws or orphans the requests below and with top, and forgets
    // their bases; no node is freed.
    void Cancel(Node& top);
    // The walk is done with the node's bytes: tells the workers when a
    // quarter of the budget has been freed since they last heard.
    void Consumed(Node& node);
    // What the walk holds against the budget: the listings' bytes, and the
    // request objects beyond the first kRequestBytesFree.
    std::size_t Held() const;
    // The node's path and separator, for a read on the walk's thread: built
    // from the path it built last, which in walk order is nearly always the
    // parent's, so that a deep tree's paths cost what they hold, not a walk
    // up the tree each. Valid until the next call.
    const std::u16string& WalkPathOf(const Node& node);
    // Whether node, reached by its own name, is sure to be entered, asked
    // of the nearest ancestors alone; false too when they cannot tell.
    bool EnteredByOwnNameNearby(const Node& node);

    // Set once by the constructor.
    Reader m_fnRead;
    bool m_bFullPath;
    bool m_bDescend;
    std::size_t m_nBudget;
    const std::int64_t m_nProcessors;
    const std::int64_t m_nCpuGrainNs;
    const unsigned m_nTimedEvery; // a worker times one read in this many
    const unsigned m_nStartWorkers;
    // The walk's stop, set on any thread; null when it has none.
    const std::atomic<bool>* const m_pStopAsked;
    bool StopAsked() const {
        return m_pStopAsked != nullptr && m_pStopAsked->load(std::memory_order_relaxed);
    }

    std::mutex m_mutex;
    std::condition_variable m_cvWork;      // queued work, room, retiring, stop
    std::condition_variable m_cvCompleted; // a read completed, for the walk
    // Without a lock (see there).
    CCompletionList m_completions;
    // The bytes the walk last said it holds: written by the walk alone,
    // read by the workers as they weigh the budget.
    std::atomic<std::size_t> m_nHeldTold{0};
    // Under m_mutex.
    CReadQueue m_queue;
    std::size_t m_nIdle = 0;    // workers waiting for work
    std::size_t m_nReading = 0; // requests being read
    unsigned m_nWorkers = 0;    // workers started and not yet left
    unsigned m_nRetiring = 0;   // of those, how many are to retire
    bool m_bStop = false;
    bool m_bWalkWaits = false; // for a completion, or a read to end
    // The walk came to a directory not read yet: workers read regardless of
    // the budget.
    bool m_bCaughtUp = false;
    // Whether the budget lets the workers read another directory, with the
    // lock held.
    bool RoomToRead() const {
        return m_bCaughtUp ||
               m_completions.Bytes() + m_nHeldTold.load(std::memory_order_relaxed) < m_nBudget;
    }

    // The walk's alone from here on.
    //
    // The worker-count policy: the cap, the reads the workers finished, the
    // timing sums since the walk last weighed them, when it weighs them
    // next, and whether the last weighing added workers, to how many from
    // how many, and the reads a second the workers finished before.
    unsigned m_nMostWorkers;
    unsigned m_nWorkersSeen = 0; // m_nWorkers at the last look
    bool m_bStarved = false;     // and whether they waited for work then
    bool m_bWakeWorker = false;  // InsertPending queued work for idle workers
    bool m_bWakeWorkers = false; // and the walk has caught up
    std::size_t m_nReadsFinished = 0;
    std::int64_t m_nReadWallNs = 0;
    std::int64_t m_nReadCpuNs = 0;
    std::uint64_t m_nReadsTimed = 0;
    std::size_t m_nFinishedWeighed = 0;
    std::size_t m_nNextWeighing;
    std::chrono::steady_clock::time_point m_tLastWeighing;
    bool m_bJustGrew = false;
    // The last weighing found the reads waiting on the file system: the
    // walk then waits for its directory rather than read another.
    bool m_bReadsWait = false;
    unsigned m_nGrownFrom = 0;
    std::int64_t m_nRateBeforeGrowth = 0;
    unsigned m_nUnpaidGrowths = 0;
    // No worker runs (none started, or all stopped after the walk ran out
    // of memory).
    bool m_bAlone = true;
    // The bytes of listings taken up and not yet released, and of the
    // request objects of those directories and of their children's reads
    // (ReadNode::requestBytes). Growing the workers weighs the first alone.
    std::size_t m_nUnconsumed = 0;
    std::size_t m_nRequestBytes = 0;
    CDirBases m_bases;
    // The spent requests waiting to go back to their workers, and those of
    // workers that had left, for the walk to free. The requests themselves
    // are owned by the pools of the threads that made them (ReadThread).
    ReadRequest* m_pSpent = nullptr;
    ReadRequest* m_pLeftovers = nullptr;
    // The requests ready to queue, in blocks of siblings (where each block
    // ends); scratch: a node's path below its children's base and its whole
    // path, and the identities of a node's ancestors.
    std::vector<ReadRequest*> m_arrPending;
    std::vector<std::size_t> m_arrPendingEnds;
    std::u16string m_strBelow;
    std::u16string m_strWhole;
    std::vector<DirIdentity> m_arrAncestors;

    std::u16string m_strStartPrefix; // the start's path and a separator
    // The nodes of the path WalkPathOf built last, from the start down
    // (Free cuts it where it frees one of them), where each one's part of
    // the path ends, the path, and a scratch list.
    std::vector<const Node*> m_arrWalkChain;
    std::vector<std::size_t> m_arrWalkEnds;
    std::u16string m_strWalkPath;
    std::vector<const Node*> m_arrWalkBelow;
    std::unique_ptr<Node> m_pRoot;
    // The first for the walk's own reads (and its pool of requests), then
    // one a worker, running or left (one that has left is started again
    // before a new one is made).
    std::vector<std::unique_ptr<ReadThread>> m_arrThreads;
};
