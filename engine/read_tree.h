// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// The tree a read-ahead keeps: one ReadNode per directory the walk may take up,
// its listing, the walk order, the paths built from the names, and the freeing
// of nodes by the threads that allocated them.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/dir_search.h"

// One directory as the walk takes it up: read to its end, filtered, sorted.
struct DirListing {
    // With full paths, the directory's path and one separator, which every
    // entry begins with; empty with bare names.
    std::u16string prefix;
    bool opened = false; // false: it could not be read, and the rest is empty
    // Why it could not be read, or why its reading broke off (then opened
    // is true and the entries are those read before); empty otherwise.
    std::string error;
    DirIdentity identity;
    // The entries of dirs that are links to directories, with their targets.
    std::vector<std::pair<std::size_t, DirIdentity>> links;
    // The links whose end could not be examined, by name, and why; each is
    // also listed as a file, if it passes.
    std::vector<std::pair<std::u16string, std::string>> unreadableLinks;
    // The passing subdirectories and files, sorted, as they are stored; the
    // text of each list is one block, which a consumer may take over to keep
    // the views (until Release the listing owns it).
    std::vector<std::u16string_view> dirViews;
    std::vector<std::u16string_view> fileViews;
    std::unique_ptr<char16_t[]> dirText;
    std::unique_ptr<char16_t[]> fileText;

    const DirIdentity* LinkTargetOf(std::size_t dirIndex) const;
};

struct FreeLists;

// One directory of the walk. Who may touch what:
//
// - parent, name, depth, index, throughLink, pMaker: set by the thread that
//   makes the node, before it is queued or handed on; read anywhere after.
// - state: changed under the read-ahead's lock by the moves drawn in
//   engine/read_queue.h; read with acquire outside it (Done publishes the
//   rest).
// - listing, children, expanded, shortage, keepBase, displacesBase, pReader:
//   written by the one thread that reads the node (state Reading, or the
//   walk on a Done node), read by the walk once the node is Done.
// - bytes: under the read-ahead's lock, or by the walk on a Done node.
// - base, baseUsers, based: the kept bases' (engine/dir_bases.h).
// - pNextDead: the free lists' (FreeLists), once the walk is done with it.
struct ReadNode {
    // See engine/read_queue.h for the moves between these and who makes them.
    enum class State { Idle, Queued, Reading, Done };

    ReadNode* parent = nullptr;
    // Its name in the parent's listing (nothing for the start): its path is
    // built from the names above it when it is needed, so that a level
    // keeps no more than its own name however deep it lies.
    std::u16string name;
    std::uint32_t depth = 0;
    std::size_t index = 0; // among the parent's children, in walk order
    bool throughLink = false;
    std::atomic<State> state{State::Idle};
    bool readByWalk = false;
    // A worker could not read it for want of descriptors or memory; the
    // walk reads it again.
    bool shortage = false;
    bool expanded = false;
    std::size_t bytes = 0; // counted as unconsumed until Release
    DirListing listing;
    std::vector<std::unique_ptr<ReadNode>> children;
    // The directory kept open for its children's opens, and how many
    // threads open from it now; based mirrors base.IsOpen() for a look
    // without the lock.
    CDirBase base;
    std::size_t baseUsers = 0;
    std::atomic<bool> based{false};
    bool keepBase = false;         // read, and to keep its base once published
    bool displacesBase = false;    // and to close another's for it
    ReadNode* pNextDead = nullptr; // in a list of nodes freed and not yet destroyed
    FreeLists* pReader = nullptr;  // who read it, and so allocated its listing; null: the walk
    FreeLists* pMaker = nullptr;   // who made it, and so allocated the node and its prefix
};

// Pre-order: an ancestor first, else the order of the children of the
// nearest common ancestor. Inline: the queue compares with it as it inserts.
struct WalkOrder {
    bool operator()(const ReadNode* left, const ReadNode* right) const {
        while (left->depth > right->depth) {
            left = left->parent;
            if (left == right) {
                return false;
            }
        }
        while (right->depth > left->depth) {
            right = right->parent;
            if (right == left) {
                return true;
            }
        }
        if (left == right) {
            return false;
        }
        while (left->parent != right->parent) {
            left = left->parent;
            right = right->parent;
        }
        return left->index < right->index;
    }
};

// Appends the names from below base (null: the start's whole path,
// startPrefix) down to node, each followed by a separator.
void AppendPath(const ReadNode& node, const ReadNode* base, const std::u16string& startPrefix,
                std::u16string& out);

// Destroys the nodes below and with top one by one, however deep.
void DestroyTree(std::unique_ptr<ReadNode> top);

// Frees what the node's listing holds, and its (spent) children.
void StripListing(ReadNode& node);

// What one thread (the walk, or a worker) frees: each thread frees only
// what it allocated, the reader a node's listing, then the maker the node
// and its name, so that the walk, which every thread waits for, does not
// wait on the heap another thread allocates from (bench/README.md). Nodes
// the walk is done with reach the thread through two lock-free lists,
// linked through pNextDead: pushed by any thread, taken whole by the owner.
//
//   walk: Free(child) ─▶ HandOver(child->pReader, pDead) ─▶ its reader:
//   FreeDeadNodes strips the listing ─▶ ReturnToMaker ─▶ the maker's
//   pNodesToFree ─▶ its FreeDeadNodes deletes the node
//
// Once the owner's thread has left its loop (bRetired), whoever hands it a
// node frees it on the spot: the push and the look at bRetired are
// sequentially consistent with the owner's store of it before its last
// FreeDeadNodes, so either the owner sees the node or the one who pushed
// sees that it has left.
struct FreeLists {
    std::atomic<bool> bRetired{false};
    // Nodes this thread read, for it to free their listings.
    std::atomic<ReadNode*> pDead{nullptr};
    // Nodes this thread made whose listings are freed, for it to destroy.
    std::atomic<ReadNode*> pNodesToFree{nullptr};
};

// Frees what was handed to here: the listings it read, handing each node on
// to the thread that made it, and the nodes it made.
void FreeDeadNodes(FreeLists& here);
// Destroys the node here when here made it (or nobody: the walk's start),
// else hands it to its maker.
void ReturnToMaker(FreeLists& here, ReadNode* dead);
// Pushes dead onto one of owner's lists; frees them here when owner's thread
// has left, as it no longer does.
void HandOver(FreeLists& owner, std::atomic<ReadNode*>& list, ReadNode* dead);
