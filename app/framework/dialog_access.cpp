// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
#include "app/framework/dialog_access.h"

#include <algorithm>

// Finds the label that names an edit field for a screen reader, and decides from two flags and the
// time of the last announcement whether a changed text is announced now, by a new timer or by the
// one already running.
int NamingLabel(std::span<const DialogItemTemplate> items, std::size_t nItem) {
    if (nItem == 0 || nItem >= items.size() || items[nItem].kind != ControlKind::Edit ||
        items[nItem - 1].kind != ControlKind::Label) {
        return -1;
    }
    return static_cast<int>(nItem - 1);
}

CAnnouncePacer::Next CAnnouncePacer::Changed(Clock::time_point tNow) {
    if (m_bTimerRunning) {
        return Next::Wait;
    }
    if (!m_bAnnounced || tNow - m_tLastAnnounced >= kInterval) {
        m_bAnnounced = true;
        m_tLastAnnounced = tNow;
        return Next::AnnounceNow;
    }
    m_bTimerRunning = true;
    return Next::StartTimer;
}

CAnnouncePacer::Clock::duration CAnnouncePacer::DueIn(Clock::time_point tNow) const {
    // Asked 2.3 s after the last announcement, the difference is -0.3 s, which becomes zero.
    return std::max(m_tLastAnnounced + kInterval - tNow, Clock::duration::zero());
}

void CAnnouncePacer::TimerFired(Clock::time_point tNow) {
    m_bTimerRunning = false;
    m_bAnnounced = true;
    m_tLastAnnounced = tNow;
}
