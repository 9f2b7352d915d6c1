// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// CDirBases: the directories a read-ahead keeps open as bases, so that the
// directories below them open from them rather than by their whole paths.
// The walk's thread alone uses it: it has no lock.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "engine/dir_search.h"
#include "engine/read_tree.h"

// One directory kept open, and how many requests in flight open from it
// (pins). Its node may be freed while it is pinned: it then lingers, with
// no node, until the last pin goes, and closes then. Reserved for a read
// (CDirBases::Reserve), its base is the reader's to keep the directory in
// until the walk takes the read up; every other field is the walk's.
struct KeptBase {
    CDirBase base;
    std::size_t pins = 0;
    ReadNode* pNode = nullptr; // null once its node is freed
    std::uint32_t depth = 0;
};

// Each directory opens from the base of its nearest ancestor that keeps one.
// A directory about to be read is promised a place for its own base, for its
// children, while fewer than a bound are kept or promised; past the bound
// only one far below any base keeps one, in place of the shallowest, so that
// a deep tree's opens stay short. The bound rises with the reads in flight
// (KeepForReads), as the walk adds workers where reads wait on the file
// system; a shortage of descriptors halves it for the rest of the walk, and
// closes the shallowest base that nothing opens from.
//
// A worker opens from a base the walk pinned for its request, and keeps the
// directory it read in the place reserved for it; only the walk reserves,
// adopts, closes and counts bases. Owns every KeptBase: those of the nodes,
// those lingering, those reserved and the spare.
//
//   KeptBase* from = bases.Pin(bases.Nearest(*node.parent));  // queueing node
//   if (bases.Promise(node, promised)) request.pOwnBase = bases.Reserve();
//   ... a worker opens from from->base, keeps the directory in pOwnBase->base ...
//   bases.Unpin(from); bases.Adopt(node, request.pOwnBase, promised);  // taking it up
//   bases.Forget(node);                        // freeing the node
class CDirBases {
public:
    CDirBases();
    CDirBases(const CDirBases&) = delete;
    CDirBases& operator=(const CDirBases&) = delete;

    // The base of from or of its nearest ancestor that keeps one, or null:
    // open by the whole path.
    static KeptBase* Nearest(const ReadNode& from);
    // A request opens from base (when not null) until Unpin, or count
    // requests do, each until its own Unpin; returns base.
    static KeptBase* Pin(KeptBase* base, std::size_t count = 1);
    // A request opening from *pinned is over; pinned becomes null. A
    // lingering base closes with its last pin.
    void Unpin(KeptBase*& pinned);

    // Whether node, about to be read, is to keep its directory open for its
    // children: true while there is room, a place then promised to it
    // (promised), or when no base lies near above it.
    bool Promise(const ReadNode& node, bool& promised);
    // A place for a read to keep its directory in. Throws std::bad_alloc.
    KeptBase* Reserve();
    // A place reserved goes back, closed; reserved becomes null (it may be).
    void Drop(KeptBase*& reserved);
    // The node, taken up, takes over reserved as its base when it was
    // promised a place, or when it is far from any and the shallowest
    // unpinned base can make room; otherwise it is dropped (false).
    // reserved becomes null; a place promised is settled.
    bool Adopt(ReadNode& node, KeptBase*& reserved, bool promised);
    // The promise made to a read that kept nothing.
    void Settle(bool promised);
    // The node goes: its base closes, or lingers while pinned.
    void Forget(ReadNode& node);

    // Closes the base of the shallowest node that nothing opens from; false
    // when there is none.
    bool CloseShallowestUnpinned();
    // Short of descriptors: keep half as many from now on (one at least).
    void KeepFewer();
    // There are now up to reads reads in flight: keep as many bases as they
    // need, unless the system has run short of descriptors.
    void KeepForReads(std::size_t reads);

private:
    // Whether no ancestor near the node keeps a base.
    static bool FarFromABase(const ReadNode& node);
    void Close(std::size_t at);

    // Every place made; the lists below point into it.
    std::vector<std::unique_ptr<KeptBase>> m_arrMade;
    // Those of nodes and those lingering, in no order.
    std::vector<KeptBase*> m_arrKept;
    std::vector<KeptBase*> m_arrSpare; // closed, to serve again
    std::size_t m_nPromised = 0;
    std::size_t m_nMostBases;
    bool m_bRanShort = false;
};
