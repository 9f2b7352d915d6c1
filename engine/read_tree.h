// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// The tree a read-ahead keeps: one ReadNode per directory the walk may take up,
// its listing, the walk order, and the paths built from the names. The walk's
// thread alone makes, reads, changes and frees the nodes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/dir_search.h"

struct KeptBase;
struct ReadRequest;

// One directory as the walk takes it up: read to its end, filtered, sorted.
struct DirListing {
    // With full paths, the directory's path and one separator, held once
    // for all its entries: each entry's path is prefix and name. Empty with
    // bare names.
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
    // The names of the passing subdirectories and files, sorted; the text
    // of each list is one block, which a consumer may take over to keep the
    // views (until Release the listing owns it).
    std::vector<std::u16string_view> dirViews;
    std::vector<std::u16string_view> fileViews;
    std::unique_ptr<char16_t[]> dirText;
    std::unique_ptr<char16_t[]> fileText;

    const DirIdentity* LinkTargetOf(std::size_t dirIndex) const;
};

// One directory of the walk. Every field is the walk's: a worker reads into
// a ReadRequest (engine/read_queue.h) and never looks at a node, but for
// the block of children it makes in the request it reads (MakeChildBlock),
// which is its own until the walk takes the request up.
struct ReadNode {
    ReadNode* parent = nullptr;
    // Its name in the parent's listing (nothing for the start), in the
    // parent's childNames: its path is built from the names above it when
    // it is needed, so that a level keeps no more than its own name however
    // deep it lies.
    std::u16string_view name;
    std::uint32_t depth = 0;
    std::size_t index = 0; // among the parent's children, in walk order
    bool throughLink = false;
    // The listing is in (read by a worker and taken up, or read by the
    // walk): it stays in the request it was read into, pRead, until the node
    // is freed, so that taking it up moves nothing.
    bool read = false;
    bool expanded = false;  // its children are made
    bool requested = false; // and their reads asked for, when they may be
    // The block came with its read: made by the thread that read it, which
    // frees it too (see CReadAhead::Free).
    bool blockFromRead = false;
    // The request out for it (prepared, queued, being read, or read and not
    // yet taken up), or null.
    ReadRequest* pRequest = nullptr;
    std::size_t bytes = 0; // counted as unconsumed until Release
    // The request objects it holds, its own and its children's, counted
    // beside the bytes until Release.
    std::size_t requestBytes = 0;
    ReadRequest* pRead = nullptr;
    // The listing's, kept here for the descendants' EnteredByOwnName.
    DirIdentity identity;
    // The children, one block of them, and their names, one block too. A
    // child the walk is done with is freed: what it held goes, its place in
    // the block stays until the block goes with this node.
    std::unique_ptr<ReadNode[]> children;
    std::size_t childCount = 0;
    std::unique_ptr<char16_t[]> childNames;
    bool freed = false;

    std::span<ReadNode> Children() const { return {children.get(), childCount}; }
    // The directory kept open for the opens below it, or null
    // (engine/dir_bases.h).
    KeptBase* pBase = nullptr;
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

// The block of children of the directory at parent (whose depth is one
// less), whose listing this is: one node for each of its dirs, in order,
// their names copied into names, one block too. On any thread: it follows
// no node. Throws std::bad_alloc.
void MakeChildBlock(const DirListing& listing, ReadNode* parent, std::uint32_t depth,
                    std::unique_ptr<ReadNode[]>& children, std::unique_ptr<char16_t[]>& names);
// What such a block holds, roughly.
std::size_t ChildBlockBytes(std::span<const ReadNode> children);

// Destroys the nodes below top block by block, however deep, and marks top
// freed.
void DestroyBelow(ReadNode& top);

// Frees the blocks of the listing's entries (what the walk is done with once
// it has handed them on), and with all also the rest but the prefix and the
// identity.
void StripListing(DirListing& listing, bool all);
