// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// CReadQueue: the directories queued for a read-ahead's workers, earliest in
// walk order first, and the states a directory goes through to be read.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/read_tree.h"

// A directory's state (ReadNode::State), and who moves it. Every move is
// made under the read-ahead's lock:
//
//            Insert               PopEarliest             CompleteRead
//   Idle ─────────────▶ Queued ─────────────▶ Reading ─────────────▶ Done
//    ▲  │               │                        ▲
//    │  │    Withdraw   │                        │
//    └──┼───────────────┘                        │
//       └────────────────────────────────────────┘
//                  Claim (the walk's Take)
//
// - Insert: the thread that completes the parent's read (its children are
//   read ahead when the parent is surely entered by its own name), or the
//   walk as it enters a directory reached through a link (Expand). A link
//   is never inserted: the walk decides, when it comes to it, whether it is
//   entered at all.
// - PopEarliest: a worker as it takes up work, or the walk, which reads what
//   a worker would read next rather than wait for one (ClaimNext).
// - Claim: the walk taking up a directory that nobody reads yet, queued or
//   not (Idle or Queued to Reading).
// - CompleteRead: the thread that read it; the listing is then the walk's.
// - Withdraw: the walk freeing what lies below a directory (Cancel), which
//   waits for a Reading one to become Done instead.
//
// A Done directory is the walk's alone: where a worker ran short of
// descriptors or memory (ReadNode::shortage), the walk reads it again in
// place, without a move.
//
// Owns only the order of the queued directories; the read-ahead's lock
// guards it, so every member is called with that lock held.
//
//   queue.Insert(parent);                 // its children, in walk order
//   ReadNode* next = queue.PopEarliest(); // Reading now, or queue.Empty()
class CReadQueue {
public:
    bool Empty() const { return m_arrQueued.empty(); }
    std::size_t Size() const { return m_arrQueued.size(); }

    // Queues node's Idle children that are not links, as one block in walk
    // order; returns how many, 0 also when memory ran out (then the walk
    // reads them as it comes to them).
    std::size_t Insert(ReadNode& node);
    // The earliest queued directory, taken off the queue, now Reading. The
    // queue must not be empty.
    ReadNode* PopEarliest();
    // Takes a Queued node off the queue: Idle again.
    void Withdraw(ReadNode& node);
    // Takes the node, Idle or Queued, off the queue if it is there: Reading.
    void Claim(ReadNode& node);

private:
    // Sorted: the earliest in walk order last.
    std::vector<ReadNode*> m_arrQueued;
};
