// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// The pacing of a changing text's announcements, and which label names a control.
#include <chrono>
#include <gtest/gtest.h>
#include <vector>

#include "app/framework/dialog_access.h"

namespace {

using namespace std::chrono_literals;
using Next = CAnnouncePacer::Next;

// One change or timer at a time; for a change, what the pacer says, and
// after StartTimer, how long the timer runs.
struct Step {
    // Counted from the row's start, not from the step before.
    std::chrono::milliseconds at;
    bool bTimer; // the timer fires, rather than the text changing
    // Compared only when the text changes. The timer steps carry Wait as a filler that no check
    // reads.
    Next next;
    // Compared only where next is StartTimer, and counted from this step: an announcement at 0 ms
    // and a change at 500 ms leave 2000 - 500 = 1500 ms.
    std::chrono::milliseconds dueIn;
};

TEST(AnnouncePacerTest, AnnouncesAtMostEveryTwoSecondsAndTheLastTextAlways) {
    struct Row {
        const char* pszName;
        std::vector<Step> steps;
    };
    const Row rows[] = {
        {"changes far apart are each heard at once",
         {{0ms, false, Next::AnnounceNow, 0ms},
          {2000ms, false, Next::AnnounceNow, 0ms},
          {9000ms, false, Next::AnnounceNow, 0ms}}},
        {"a burst is heard once more, two seconds after its first",
         {{0ms, false, Next::AnnounceNow, 0ms},
          {500ms, false, Next::StartTimer, 1500ms},
          {1200ms, false, Next::Wait, 0ms},
          {1999ms, false, Next::Wait, 0ms},
          {2000ms, true, Next::Wait, 0ms},
          {2100ms, false, Next::StartTimer, 1900ms}}},
        {"after the timer, a quiet spell again allows at once",
         {{0ms, false, Next::AnnounceNow, 0ms},
          {100ms, false, Next::StartTimer, 1900ms},
          {2000ms, true, Next::Wait, 0ms},
          {4000ms, false, Next::AnnounceNow, 0ms}}},
        {"a late timer is due at once",
         {{0ms, false, Next::AnnounceNow, 0ms},
          {1000ms, false, Next::StartTimer, 1000ms},
          {2500ms, true, Next::Wait, 0ms},
          {3000ms, false, Next::StartTimer, 1500ms}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pszName);
        CAnnouncePacer pacer;
        // Starting well past the clock's zero keeps the first change from looking like one made
        // within two seconds of a zero time stamp.
        const auto t0 = CAnnouncePacer::Clock::time_point() + 100s;
        for (const Step& step : row.steps) {
            SCOPED_TRACE(step.at.count());
            const auto tNow = t0 + step.at;
            if (step.bTimer) {
                // A fired timer counts as an announcement and opens a new two seconds. Fired at
                // 2500 ms, it makes a change at 3000 ms wait until 4500 ms, which is 1500 ms.
                pacer.TimerFired(tNow);
                continue;
            }
            EXPECT_EQ(pacer.Changed(tNow), step.next);
            if (step.next == Next::StartTimer) {
                EXPECT_EQ(pacer.DueIn(tNow), step.dueIn);
            }
        }
    }
}

TEST(NamingLabelTest, AnEditFieldIsNamedByTheLabelDirectlyBeforeIt) {
    const DialogItemTemplate items[] = {
        {-1, ControlKind::Label, u"Name:", 0, 0, 10, 10, 0, 0},
        {1, ControlKind::Edit, u"", 0, 0, 10, 10, 0, 0},
        {2, ControlKind::Edit, u"", 0, 0, 10, 10, 0, 0},
        {-1, ControlKind::Label, u"Items:", 0, 0, 10, 10, 0, 0},
        {3, ControlKind::ListView, u"", 0, 0, 10, 10, 0, 0},
        {-1, ControlKind::Label, u"Go:", 0, 0, 10, 10, 0, 0},
        {4, ControlKind::PushButton, u"Go", 0, 0, 10, 10, 0, 0},
    };
    // Only item 1 has a label right before it and is an edit field. Item 2 follows another edit
    // field, and items 4 and 6 follow labels but are a list and a push button.
    const int expected[] = {-1, 0, -1, -1, -1, -1, -1};
    for (std::size_t i = 0; i < std::size(items); ++i) {
        EXPECT_EQ(NamingLabel(items, i), expected[i]) << i;
    }
    // An index one past the last item is answered with -1 as well.
    EXPECT_EQ(NamingLabel(items, std::size(items)), -1);
}

} // namespace
