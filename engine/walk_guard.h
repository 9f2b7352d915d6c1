// CWalkGuard: which directories a walk enters, so that it ends on any graph of links.
#pragma once

#include <cstddef>
#include <unordered_set>
#include <vector>

#include "engine/dir_search.h"

// The rule, applied by whatever enters the directories, in walk order:
//
// - A directory reached by its own name is entered, unless it is already on
//   the path from the start down to it (a bind mount of an ancestor).
// - A directory reached through a symbolic link is entered only when no
//   directory of its identity has been entered yet in this walk, by any path.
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
    // Asked before the link is opened, to spare the open.
    bool MayEnterLink(const DirIdentity& target) const;
    // The directory of identity, just opened, reached through a link or by
    // its own name: true when it is to be entered, and it then stays on the
    // path until the matching Leave. Throws std::bad_alloc.
    bool Enter(const DirIdentity& identity, bool throughLink);
    void Leave();

private:
    struct Hash {
        std::size_t operator()(const DirIdentity& identity) const noexcept;
    };
    // Every directory entered in this walk, by either kind of name.
    std::unordered_set<DirIdentity, Hash> m_setEntered;
    // The directories from the start down to the one being visited.
    std::vector<DirIdentity> m_arrPath;
};
