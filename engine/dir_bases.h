// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// CDirBases: the directories a read-ahead keeps open as bases, so that the
// directories below them open from them rather than by their whole paths.
#pragma once

#include <atomic>
#include <cstddef>
#include <vector>

#include "engine/dir_search.h"
#include "engine/read_tree.h"

// Each directory opens from the base (CDirBase) of its nearest ancestor that
// keeps one. A directory just read keeps its own, for its children, while
// fewer than a bound do; past the bound only one far below any base keeps
// one, in place of the shallowest, so that a deep tree's opens stay short.
// A shortage of descriptors halves the bound for the rest of the walk, and
// closes the shallowest base that no thread opens from.
//
// Owns: the list of the nodes that keep a base (m_arrBased), each such
// node's base and the count of threads opening from it (ReadNode::base,
// baseUsers, based), and the count of places taken (m_nBases) against the
// bound (m_nMostBases).
//
// Locking: every member but TakePlace and GiveBackPlace is called with the
// read-ahead's lock held, which guards m_arrBased and the nodes' base and
// baseUsers. Outside it, a reader takes a place (m_nBases) as it decides to
// keep a base, and gives it back when it does not, so that count may run
// ahead of m_arrBased by the reads in progress. m_nMostBases is changed
// under the lock and read anywhere, as a hint. based is stored last, with
// release, when a base goes (Drop): the walk frees a node it sees unbased
// without the lock.
//
//   ReadNode* from = bases.Acquire(node);          // under the lock
//   ... open node from from->base, read it ...
//   if (bases.TakePlace(node)) search.KeepAsBase(kept);   // no lock
//   CDirBases::EndUse(from); bases.Adopt(node, kept);     // under the lock
class CDirBases {
public:
    CDirBases();

    // The nearest ancestor of node with a base, now counted as opening
    // from it, or null (open by the whole path).
    ReadNode* Acquire(const ReadNode& node);
    // The opening from *from is over; from becomes null.
    static void EndUse(ReadNode*& from);

    // Whether node, just read, keeps its base: true with a place taken
    // while there is room (node.keepBase), or, past the bound, when no
    // base lies near above it (node.keepBase and displacesBase: once
    // adopted it takes the shallowest's place). No lock.
    bool TakePlace(ReadNode& node);
    // Its base could not be kept after all: the place goes back. No lock.
    void GiveBackPlace(ReadNode& node);
    // The node, published, takes over kept as its base when it took a
    // place (closing the shallowest unused base first when it displaces
    // one; when none can close, kept is closed instead).
    void Adopt(ReadNode& node, CDirBase& kept);

    // Closes the kept base of the shallowest node that no thread opens
    // from; false when there is none.
    bool CloseShallowestUnused();
    // Takes the node's base away from it, to close.
    CDirBase Drop(ReadNode& node);
    // Short of descriptors: keep half as many from now on (one at least).
    void KeepFewer();

private:
    // Whether no ancestor near the node keeps a base.
    static bool FarFromABase(const ReadNode& node);

    std::vector<ReadNode*> m_arrBased;
    std::atomic<std::size_t> m_nBases{0};
    std::atomic<std::size_t> m_nMostBases;
};
