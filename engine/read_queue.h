// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// ReadRequest and CReadQueue: the reads the walk asks of a read-ahead's
// workers, queued earliest in walk order first, the completion list they come
// back on, and the lists that give each worker back what it allocated.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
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

// The request objects one thread makes and serves again: the walk its own
// reads, the carriers of spent blocks and a link's children's reads; a
// worker the reads of the children of the directories it reads. Each
// thread's alone; every object made stays owned here until the read-ahead
// ends, wherever it is in the meantime.
//
//   ReadRequest& request = pool.Take();     // spare, or made now
//   pool.Put(request);                      // spare again, for this thread
class CRequestPool {
public:
    // Throws std::bad_alloc.
    ReadRequest& Take();
    void Put(ReadRequest& request);

private:
    ReadRequest* m_pSpare = nullptr; // linked through pNext
    std::vector<std::unique_ptr<ReadRequest>> m_arrMade;
};

// One directory to read, and what reading it gave. A request's states, and
// who moves it; the moves marked * are made under the read-ahead's lock, the
// completion list needs none:
//
//   a worker, reading       the walk, taking the parent up,
//   the parent, makes  ───▶ Prepared ── surely entered: Insert* ──▶ Queued
//   it from its pool           │                                     │   │
//   (the walk: Expand)         │ not entered, or parent orphaned     │   │ PopEarliest*
//                              ▼                                     │   ▼
//                      spare, walk's pool ◀──────── Withdraw* ───────┘ Reading
//                              ▲                                         │
//                              │ discarded                               │ Push
//                          Orphaned ◀────── its node freed ───────── Completed
//                          (no wait)                                     │
//                                                                        │ TakeAll: taken up,
//                                                                        ▼ holds the listing
//   spare, in the pool of  ◀── the worker frees the ◀── Spent ◀───── its node freed: handed
//   the worker that read it    blocks it allocated                   back* (HandOver)
//
//   carrier: spare, walk's pool ── Release ──▶ Spent ── freed ──▶ Returned ── TakeAll ──▶ spare
//
// - Prepared (its state is Queued already): the worker that reads a
//   directory that may have children read ahead (prepareChildren) makes,
//   in its own request, the block of the children's nodes and a request
//   for each that is no link, with the path below the base it will open
//   from and its full-path prefix. Until Push they are that worker's; from
//   TakeAll on, the walk's. The walk, at takeup, only decides: whether the
//   directory is surely entered (then the block goes into the tree and its
//   requests into the queue, their base pinned once for all of them), or
//   not (then the requests go back to the walk's pool, and the nodes stay
//   for Expand).
// - Insert: the walk, as it takes up a directory surely entered by its own
//   name, or enters one reached through a link (Expand). A link is never
//   read ahead: whether it is entered at all depends on what the walk
//   entered before it.
// - PopEarliest: a worker, or the walk, which reads what a worker would
//   read next rather than wait for one; Withdraw: the walk, taking up a
//   directory whose request nobody reads yet, or freeing it.
// - Push: the worker that read it, with the listing, the directory kept
//   open as a base, the children prepared, the shortage that stopped it,
//   and its times.
// - Orphaned: the walk freed the node while it was read; the completion is
//   discarded when it comes back, and its base unpinned then.
// - Taken up: the request holds its node's listing until the node is
//   freed (ReadNode::pRead); nothing is moved into the node.
// - Spent: a listing's blocks go back to the worker that allocated them
//   (ReturnList): its entries at Release in a carrier, the rest at Free in
//   the node's own request, with the block of the node's children when
//   that worker made it; the request then serves that worker as a spare.
//
// A request is the walk's to fill while spare in the walk's pool, the
// worker's while Reading, the walk's again once Completed; the fields say
// which.
struct ReadRequest {
    enum class State { Queued, Reading, Completed, Spent, Returned };

    // The walk's alone, never looked at by a worker once queued: the node
    // read (null once orphaned), the base pinned for it, and whether it was
    // promised a place for its own (CDirBases::Promise).
    ReadNode* pNode = nullptr;
    KeptBase* pFrom = nullptr;
    bool promised = false;

    // Set before it is queued, by the walk or by the worker that prepared
    // it: the base pinned (null: the path is whole), the path below it, the
    // whole path (for the test fault hook; empty when path is whole, or
    // when no hook is set), the full-path prefix in listing.prefix when
    // full paths are on, where to keep the directory open as a base if it
    // has subdirectories (null: nowhere; a place CDirBases::Reserve gave),
    // and for the children: the node's address (only copied into their
    // block, never followed by a worker), its depth, and whether to prepare
    // their requests too.
    const CDirBase* pBase = nullptr;
    std::u16string path;
    std::u16string wholePath;
    KeptBase* pOwnBase = nullptr;
    ReadNode* pFor = nullptr;
    std::uint32_t depth = 0;
    bool prepareChildren = false;
    // Set once when it is made: a carrier of spent blocks goes back to the
    // walk's pool, any other to the pool of the thread that filled it.
    bool carrier = false;

    // Filled by the reader: the listing, whether a shortage of descriptors
    // or memory stopped it, the bytes the listing and the children's block
    // hold, and, when timed, the read's wall and processor time.
    DirListing listing;
    bool shortage = false;
    std::size_t bytes = 0;
    bool timed = false;
    std::int64_t wallNs = 0;
    std::int64_t cpuNs = 0;
    // Who filled the listing; null: the walk.
    ReturnList* pFiller = nullptr;
    // Prepared by the reader: the children's nodes and names (see there),
    // how many of them, and how many have a request (child.pRequest). The
    // walk moves them into the node as it takes the request up.
    std::unique_ptr<ReadNode[]> children;
    std::unique_ptr<char16_t[]> childNames;
    std::size_t childCount = 0;
    std::size_t childRequests = 0;

    // Queued and Reading are set under the read-ahead's lock, or Queued by
    // the worker that prepares it; a request on the completion list that is
    // not Returned is Completed (the worker does not write its state
    // again). Spent and Returned mark the requests that carry blocks back.
    State state = State::Queued;
    ReadRequest* pNext = nullptr; // in the completion list, a return list or a pool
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

    // Queues requests for siblings, in walk order, as one block (their
    // state is Queued already); false when memory ran out (then the walk
    // reads them as it comes to them).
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
