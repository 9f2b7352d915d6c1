// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// CWalkGuard: which directories a walk enters, so that it ends on any graph of links.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/dir_search.h"

// The rule, applied by whatever enters the directories, in walk order:
//
// - A directory reached by its own name is entered, unless it is already on
//   the path from the start down to it (a bind mount of an ancestor).
// - A directory reached through a symbolic link is entered only when no
//   directory of its identity has been entered yet in this walk, by any path.
//
// A directory of unknown identity (node number 0, which the listing gives
// where the file system keeps no file IDs, or on Windows none it can keep
// unique) cannot be told from another: by its own name it is entered,
// through a link it is not, as no loop could be ruled out.
//
// Entering is all that is decided here: a directory that is not entered is
// still filtered and listed like any other. So each link target is entered at
// most once, and a walk is bounded by the number of distinct link targets
// times the tree, however the links are laid out. A tree without links is
// walked whole, and a link to a sibling that comes later is entered, so that
// sibling's files are listed under both names:
//
//   start/{a -> c, b -> c, c/f, d -> c/}
//   enters start, a (the first to reach c), c (its own name); not b, not d
//
// "Walk order" is the order in which the results are produced, so a walk that
// reads listings ahead of time (in parallel, say) still asks Enter in that
// order, the consumer of the listings deciding; a link's target identity comes
// from its listing (CDirSearch::LinkTarget), so a link that is not to be
// entered is never opened. Reset starts a new walk.
class CWalkGuard {
public:
    void Reset();

    // Whether a link to a directory of identity target may still be entered.
    // Asked before the link is opened, to spare the open. Throws
    // std::bad_alloc.
    bool MayEnterLink(const DirIdentity& target);
    // The directory of identity, just opened, reached through a link or by
    // its own name: true when it is to be entered, and it then stays on the
    // path until the matching Leave. Throws std::bad_alloc.
    bool Enter(const DirIdentity& identity, bool throughLink);
    void Leave();

    // Whether a directory of identity, reached by its own name below the
    // directories path (those from the start down to its parent, in any
    // order), is entered: the part of the rule that does not hang on walk
    // order, so that a read-ahead may ask it early and on any thread. Enter
    // decides by it too.
    static bool EntersByOwnName(const DirIdentity& identity, const std::vector<DirIdentity>& path);
    // Whether identity tells its directory from every other: not so for
    // node number 0 (every bit of it). A link refused for want of that, by
    // MayEnterLink or Enter, is one the walk names, as it could not rule out
    // a loop; any other refusal is the rule working.
    static bool Known(const DirIdentity& identity) {
        return identity.node != 0 || NodeHigh(identity) != 0;
    }

private:
    // A set of identities. Until the first question it is a plain list, so
    // a walk that meets no link pays for one append a directory; then one
    // flat table, open addressing, answers. It stays hand-made because it is
    // clearly faster than std::unordered_set, with links and without
    // (bench/README.md, alloc_bench's "guard").
    class CIdentitySet {
    public:
        void Clear();
        void Add(const DirIdentity& identity);
        // Adds identity; true when it was not in the set yet.
        bool AddIfNew(const DirIdentity& identity);
        bool Contains(const DirIdentity& identity);

    private:
        void Index();
        bool Insert(const DirIdentity& identity);
        // The slot that holds identity, or the empty one where it would go.
        std::size_t Find(const DirIdentity& identity) const;

        std::vector<DirIdentity> m_arrList;
        bool m_bIndexed = false;
        // A power of two in size, never more than half full; {0, 0} marks an
        // empty slot, so that identity itself is kept aside.
        std::vector<DirIdentity> m_arrSlots;
        std::size_t m_nCount = 0;
        bool m_bHasZero = false;
    };

    // Every directory entered in this walk, by either kind of name.
    CIdentitySet m_setEntered;
    // The directories from the start down to the one being visited.
    std::vector<DirIdentity> m_arrPath;
};
