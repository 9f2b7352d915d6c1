// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// CWalkGuard on sequences of directories entered and left: the link rule,
// a bind mount's loop, and directories whose identity is unknown.
#include <gtest/gtest.h>
#include <vector>

#include "engine/walk_guard.h"

namespace {

// Replays scripts of entering and leaving directories and checks the guard's answer at each entry.
// The steps of a Row run in order on one fresh guard, so an answer depends on the steps before it.
// A Leave step checks nothing and only ends the directory entered last.
struct Step {
    enum Kind { ByName, ThroughLink, Leave } kind;
    DirIdentity identity{};
    bool entered = true; // what Enter answers (and MayEnterLink, for a link)
};

struct Row {
    const char* name;
    std::vector<Step> steps;
};

constexpr DirIdentity kStart{1, 10};
constexpr DirIdentity kA{1, 11};
// A zero in the second number marks the identity as unknown, so two such directories are not taken
// for the same one.
constexpr DirIdentity kUnknown{1, 0};

TEST(WalkGuard, EntersByTheRule) {
    // A refused entry ends its row, so no Leave ever follows one.
    const Row rows[] = {
        {"a link to a directory entered before is not entered",
         {{Step::ByName, kStart},
          {Step::ByName, kA},
          {Step::Leave},
          {Step::ThroughLink, kA, false}}},
        {"a link is entered once, its target's own name then too",
         {{Step::ByName, kStart}, {Step::ThroughLink, kA}, {Step::Leave}, {Step::ByName, kA}}},
        {"a bind mount of an ancestor is not entered",
         {{Step::ByName, kStart}, {Step::ByName, kA}, {Step::ByName, kStart, false}}},
        {"unknown identities by their own names are all entered, nested too",
         {{Step::ByName, kUnknown},
          {Step::ByName, kUnknown},
          {Step::ByName, kUnknown},
          {Step::Leave},
          {Step::ByName, kUnknown}}},
        {"a link to a directory of unknown identity is not entered",
         {{Step::ByName, kStart}, {Step::ThroughLink, kUnknown, false}}},
        {"an unknown identity does not stand for an entered one",
         {{Step::ByName, kUnknown}, {Step::ThroughLink, kA}, {Step::ByName, kStart}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CWalkGuard guard;
        guard.Reset();
        for (std::size_t i = 0; i < row.steps.size(); ++i) {
            SCOPED_TRACE("step " + std::to_string(i));
            const Step& step = row.steps[i];
            if (step.kind == Step::Leave) {
                guard.Leave();
                continue;
            }
            const bool link = step.kind == Step::ThroughLink;
            if (link) {
                // Asked before Enter, as in a walk: Enter records the directory, and a link to a
                // recorded directory is refused. Both calls have to give the same answer.
                EXPECT_EQ(guard.MayEnterLink(step.identity), step.entered);
            }
            EXPECT_EQ(guard.Enter(step.identity, link), step.entered);
        }
    }
}

} // namespace
