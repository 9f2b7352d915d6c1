// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// ReadRequest and CReadQueue: the reads the walk asks of a read-ahead's
// workers, queued earliest in walk order first, the completion list they come
// back on, and the lists that give each worker back what it allocated.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/dir_search.h"
#include "engine/read_tree.h"

// What the walk gives back to one worker: requests whose listings that
// worker filled, spent, for it to free (each thread frees what it
// allocated: bench/README.md), and whether the worker has left its loop
// (then the walk frees them itself). Under the read-ahead's lock.
struct ReturnList {
    ReadRequest* pFirst = nullptr;
    bool bLeft = true;
};

// One directory to read, and what reading it gave. A request's states, and
// who moves it; the moves marked * are made under the read-ahead's lock, the
// completion list needs none:
//
//           Insert*             PopEarliest*            Push
//   walk ───────────▶ Queued ──────────────▶ Reading ──────────▶ Completed
//                       │                       │                    │
//                       │ Withdraw*             │ its node freed:    │ TakeAll: the
//                       ▼                       ▼ Orphaned, not      ▼ walk takes it
//                     spare ◀── discarded ◀──── waited for       up; it holds the
//                       ▲  ▲                                      node's listing
//                       │  └──────────────────────────────────────────┘
//                       │ TakeAll
//                   Returned ◀───────────── Spent ◀───────────── spare
//                           the worker frees      the walk hands a
//                           the blocks (GiveBack) listing's spent blocks
//                                                 back in one (to the
//                                                 worker's ReturnList*)
//
// - Insert: the walk, as it takes up a directory surely entered by its own
//   name (its children's reads), or enters one reached through a link
//   (Expand). A link is never read ahead: whether it is entered at all
//   depends on what the walk entered before it.
// - PopEarliest: a worker, or the walk, which reads what a worker would
//   read next rather than wait for one; Withdraw: the walk, taking up a
//   directory whose request nobody reads yet, or freeing it.
// - Push: the worker that read it, with the listing, the directory kept
//   open as a base, the shortage that stopped it, and its times.
// - Orphaned: the walk freed the node while it was read; the completion is
//   discarded when it comes back, and its base unpinned then.
// - Taken up: the request holds its node's listing until the node is
//   freed (ReadNode::pRead); nothing is moved into the node.
// - Spent: a listing's blocks go back to the worker that allocated them
//   (ReturnList): its entries at Release in a spare request, the rest at
//   Free in the node's own; the worker frees them as it takes its next
//   request or leaves, and hands the request back on the completion list.
//
// A request is the walk's to fill while spare, the worker's while Reading,
// the walk's again once Completed; the fields say which.
struct ReadRequest {
    enum class State { Queued, Reading, Completed, Spent, Returned };

    // The walk's alone, never looked at by a worker: the node read (null
    // once orphaned), the base pinned for it, and whether it was promised a
    // place for its own (CDirBases::Promise).
    ReadNode* pNode = nullptr;
    KeptBase* pFrom = nullptr;
    bool promised = false;

    // Set by the walk before it is queued: the base the walk pinned (null:
    // the path is whole), the path below it, the whole path (for the test
    // fault hook; empty when path is whole), the full-path prefix in
    // listing.prefix when full paths are on, and whether to keep the
    // directory open as a base if it has subdirectories.
    const CDirBase* pBase = nullptr;
    std::u16string path;
    std::u16string wholePath;
    bool keepAsBase = false;

    // Filled by the reader: the listing, the directory kept open, whether a
    // shortage of descriptors or memory stopped it, the bytes the listing
    // holds, and, when timed, the read's wall and processor time.
    DirListing listing;
    CDirBase kept;
    bool shortage = false;
    std::size_t bytes = 0;
    bool timed = false;
    std::int64_t wallNs = 0;
    std::int64_t cpuNs = 0;
    // Who filled the listing; null: the walk.
    ReturnList* pFiller = nullptr;

    // Queued and Reading are set under the read-ahead's lock; a request on
    // the completion list that is not Returned is Completed (the worker does
    // not write its state again). Spent and Returned mark the requests that
    // carry blocks back.
    State state = State::Queued;
    ReadRequest* pNext = nullptr; // in the completion list or a return list
};

// Owns the order of the queued requests; the read-ahead's lock guards it, so
// every member is called with that lock held.
//
//   queue.Insert(requests);                      // the walk: one block
//   ReadRequest* next = queue.PopEarliest();     // a worker: now Reading
class CReadQueue {
public:
    bool Empty() const { return m_arrQueued.empty(); }
    std::size_t Size() const { return m_arrQueued.size(); }

    // Queues requests for siblings, in walk order, as one block; false when
    // memory ran out (then the walk reads them as it comes to them).
    bool Insert(std::span<ReadRequest* const> block);
    // The earliest queued request, taken off the queue, now Reading. The
    // queue must not be empty.
    ReadRequest* PopEarliest();
    // Takes a Queued request off the queue.
    void Withdraw(ReadRequest& request);

private:
    // Sorted: the earliest in walk order last.
    std::vector<ReadRequest*> m_arrQueued;
};

// The completion list: pushed by any worker without a lock, taken whole by
// the walk, so that the walk, which every thread waits for, never waits for
// a worker to take up what is read. A push releases what the worker wrote
// into the request; TakeAll acquires it.
//
//   completions.Push(request);                   // a worker, done
//   for (ReadRequest* done = completions.TakeAll(); ...)   // the walk
class CCompletionList {
public:
    // A request read, its bytes counted until the walk has taken them up.
    void Push(ReadRequest& request);
    // Spent requests whose blocks are freed, linked through pNext.
    void GiveBack(ReadRequest* returned);
    bool Any() const { return m_pFirst.load(std::memory_order_relaxed) != nullptr; }
    // Everything on the list, linked through pNext: Reading requests now
    // read (Completed) and Returned ones.
    ReadRequest* TakeAll();
    // The bytes of the listings read and not yet taken up; the walk takes
    // them out (Taken) once it counts them itself.
    std::size_t Bytes() const { return m_nBytes.load(std::memory_order_relaxed); }
    void Taken(std::size_t bytes) { m_nBytes.fetch_sub(bytes, std::memory_order_relaxed); }

private:
    void PushChain(ReadRequest* first, ReadRequest* last);

    std::atomic<ReadRequest*> m_pFirst{nullptr};
    std::atomic<std::size_t> m_nBytes{0};
};
