// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// What a screen reader is told about a dialog, whatever draws it: which label names a
// control, and how often a changing text is announced.
#pragma once

#include <chrono>
#include <cstddef>
#include <span>

#include "app/framework/dialog_template.h"

// An edit field has no text of its own to be named by; the label directly
// before it in the template names it, as the dialog manager does it. In
//
//   0 label "Working directory:", 1 edit, 2 check box, 3 edit
//
// the label 0 names control 1, and control 3 has no label (-1). Buttons
// and labels are named by their own text, the list by its first column's
// heading. The label's text stays as it is: naming adds no access key.
int NamingLabel(std::span<const DialogItemTemplate> items, std::size_t nItem);

// Paces the announcements of one text that the program changes (a status
// line): a change is announced at once when the last announcement is
// kInterval old, otherwise when it comes of that age, with the text as it
// stands then. So a long run that rewrites the text many times a second is
// heard at most once every kInterval, and its last text always:
//
//   t=0.0  "Searching: 10 files"   AnnounceNow
//   t=0.5  "Searching: 900 files"  StartTimer, due in 1.5 s
//   t=1.2  "Found 950 files."      Wait
//   t=2.0  TimerFired              the caller announces "Found 950 files."
//   t=9.0  "Found 3 files."        AnnounceNow
class CAnnouncePacer {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr Clock::duration kInterval = std::chrono::seconds(2);

    enum class Next {
        AnnounceNow, // announce the new text now
        StartTimer,  // start a timer for DueIn(); its firing announces
        Wait,        // the timer already running announces
    };
    Next Changed(Clock::time_point tNow);
    // From tNow until the waiting announcement is due; zero when it is.
    Clock::duration DueIn(Clock::time_point tNow) const;
    // The timer started for DueIn() fired at tNow; the caller announces.
    void TimerFired(Clock::time_point tNow);

private:
    Clock::time_point m_tLastAnnounced;
    bool m_bAnnounced = false;
    bool m_bTimerRunning = false;
};
