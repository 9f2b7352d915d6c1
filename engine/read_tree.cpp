// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
#include "engine/read_tree.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/path_separator.h"

// Turns a directory listing into a block of tree nodes, rebuilds paths from those nodes, and frees
// both nodes and listings. MakeChildBlock asks LinkTargetOf about each directory index, a binary
// search that needs links sorted by index, so it must run before StripListing empties the listing.
// The names it copies are what AppendPath later gathers by climbing the parent pointers.
const DirIdentity* DirListing::LinkTargetOf(std::size_t dirIndex) const {
    const auto link =
        std::lower_bound(links.begin(), links.end(), dirIndex,
                         [](const auto& entry, std::size_t index) { return entry.first < index; });
    return link != links.end() && link->first == dirIndex ? &link->second : nullptr;
}

void AppendPath(const ReadNode& node, const ReadNode* base, const std::u16string& startPrefix,
                std::u16string& out) {
    std::size_t units = 0;
    const ReadNode* top = &node;
    // Measures first, so that out grows once. The node without a parent ends the climb and its
    // name is not counted, since startPrefix stands for it.
    for (; top != base && top->parent != nullptr; top = top->parent) {
        units += top->name.size() + 1;
    }
    if (top != base) {
        out.append(startPrefix);
    }
    out.resize(out.size() + units);
    char16_t* at = out.data() + out.size();
    // Fills from the end, because the climb meets the deepest name first: for "ab" above "c", 5
    // units are added, "c" lands at offset 3 and "ab" at 0.
    for (const ReadNode* below = &node; below != top; below = below->parent) {
        *--at = kPathSeparator;
        at -= below->name.size();
        std::copy(below->name.begin(), below->name.end(), at);
    }
}

void MakeChildBlock(const DirListing& listing, ReadNode* parent, std::uint32_t depth,
                    std::unique_ptr<ReadNode[]>& children, std::unique_ptr<char16_t[]>& names) {
    std::size_t units = 0;
    for (std::u16string_view dir : listing.dirViews) {
        units += dir.size();
    }
    const std::size_t count = listing.dirViews.size();
    names = std::make_unique_for_overwrite<char16_t[]>(units);
    children = std::make_unique<ReadNode[]>(count);
    char16_t* at = names.get();
    for (std::size_t i = 0; i < count; ++i) {
        ReadNode& child = children[i];
        child.parent = parent;
        child.depth = depth;
        child.index = i;
        child.throughLink = listing.LinkTargetOf(i) != nullptr;
        const std::u16string_view name = listing.dirViews[i];
        std::copy(name.begin(), name.end(), at);
        // The view points into names, not the listing's text, so it outlives StripListing.
        child.name = std::u16string_view(at, name.size());
        at += name.size();
    }
}

std::size_t ChildBlockBytes(std::span<const ReadNode> children) {
    std::size_t bytes = 0;
    for (const ReadNode& child : children) {
        bytes += sizeof(ReadNode) + child.name.size() * sizeof(char16_t);
    }
    return bytes;
}

void DestroyBelow(ReadNode& top) {
    top.freed = true;
    top.childNames.reset();
    if (top.children == nullptr) {
        return;
    }
    // A node's children would go with it, and theirs with them: a call a
    // level, which a deep tree's walk cannot afford.
    std::vector<std::pair<std::unique_ptr<ReadNode[]>, std::size_t>> doomed;
    // Zeroing childCount along with the move keeps Children() an empty span.
    doomed.emplace_back(std::move(top.children), std::exchange(top.childCount, 0));
    while (!doomed.empty()) {
        auto [block, count] = std::move(doomed.back());
        doomed.pop_back();
        for (std::size_t i = 0; i < count; ++i) {
            if (block[i].children != nullptr) {
                // Once its children's blocks are moved out, this block is destroyed at the end of
                // the pass without recursion.
                doomed.emplace_back(std::move(block[i].children), block[i].childCount);
            }
        }
    }
}

void StripListing(DirListing& listing, bool all) {
    // Swapping with an empty temporary releases the capacity, which clear() would keep.
    std::vector<std::u16string_view>().swap(listing.fileViews);
    std::vector<std::u16string_view>().swap(listing.dirViews);
    listing.fileText.reset();
    listing.dirText.reset();
    std::vector<std::pair<std::u16string, std::string>>().swap(listing.unreadableLinks);
    if (all) {
        std::vector<std::pair<std::size_t, DirIdentity>>().swap(listing.links);
        std::string().swap(listing.error);
    }
}
