// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
#include "app/listing_walk.h"

#include <new>

#include "engine/utf.h"

// Runs a scanner on its own thread and passes the files it finds to the dialog's thread in
// batches. OnDirectory fills the waiting batch under the lock and may post a wake; Pump moves the
// batch out, signals a walk held at the limit, and calls append with the lock released. Stopping
// only asks: a later Pump, or StopAndWait, joins the thread and brings the state back to Idle.
CListingWalk::CListingWalk(std::function<void()> wake) : m_wake(std::move(wake)) {}

CListingWalk::~CListingWalk() {
    StopAndWait();
}

void CListingWalk::Start(std::unique_ptr<CFileScanner> pScanner, std::u16string startDir) {
    // Idle is reached again only through Join, so m_thread is not joinable below; assigning to a
    // joinable std::thread would terminate the process.
    if (m_state != State::Idle) {
        return;
    }
    m_bStopped = false;
    m_nShown = 0;
    {
        const std::lock_guard lock(m_mutex);
        m_lstWaiting.RemoveAll();
        m_lstShown.RemoveAll();
        m_bStopAsked = false;
        m_bEnded = false;
        m_bWakePosted = false;
        m_bFirstPosted = false;
        m_bStarted = false;
        m_nUnreadable = 0;
        m_strStartReason.clear();
        m_bStartUnreadable = false;
        m_pError = nullptr;
    }
    m_pScanner = std::move(pScanner);
    m_thread = std::thread([this, dir = std::move(startDir)]() mutable { Run(std::move(dir)); });
    m_state = State::Walking;
}

void CListingWalk::Run(std::u16string startDir) {
    std::exception_ptr pError;
    try {
        m_pScanner->Enumerate(std::move(startDir), *this);
    } catch (...) {
        // An exception leaving a thread's function would end the process, so it is kept for Pump
        // to rethrow on the dialog's thread.
        pError = std::current_exception();
    }
    {
        const std::lock_guard lock(m_mutex);
        // Set before the wake, so the Pump which that wake brings about sees the end and joins.
        m_bEnded = true;
        m_pError = pError;
    }
    m_wake();
}

bool CListingWalk::OnDirectory(DirListing& listing) {
    bool bWake = false;
    // Declared outside the lock's block, so the old batch is freed after the mutex is released, on
    // the early returns too.
    StringList spent;
    {
        std::unique_lock lock(m_mutex);
        spent = std::move(m_lstShown);
        m_lstShown = StringList();
        // The limit is tested before a directory is added: with 32767 files waiting, one below the
        // limit, the next directory is still taken and may push the count past it.
        m_taken.wait(lock,
                     [this] { return m_bStopAsked || m_lstWaiting.Count() < kMaxWaitingFiles; });
        if (m_bStopAsked) {
            return false;
        }
        // Set before the test for files, so a working directory that was read but holds none still
        // counts as taken up.
        m_bStarted = true;
        if (listing.fileViews.empty()) {
            return true;
        }
        MoveEntries(listing, Listed::Files, m_lstWaiting);
        // The first files post a wake however few they are. After a Pump has answered it, 8191
        // waiting files are left to the timer and 8192 post another; an unanswered wake suppresses
        // further ones.
        bWake = !m_bWakePosted && (!m_bFirstPosted || m_lstWaiting.Count() >= kWakeFiles);
        m_bWakePosted = m_bWakePosted || bWake;
        m_bFirstPosted = true;
    }
    // The first files are shown at once, the rest when the timer comes or
    // enough of them wait.
    if (bWake) {
        m_wake();
    }
    return true;
}

void CListingWalk::OnUnreadable(std::u16string_view /*path*/, const std::string& reason) {
    const std::lock_guard lock(m_mutex);
    ++m_nUnreadable;
    if (!m_bStarted && !m_bStartUnreadable) {
        m_bStartUnreadable = true;
        m_strStartReason = Utf16FromTextBytes(reason);
    }
}

void CListingWalk::Pump(const AppendFn& append) {
    if (m_state == State::Idle) {
        return;
    }
    StringList batch;
    bool bEnded = false;
    {
        const std::lock_guard lock(m_mutex);
        batch = std::move(m_lstWaiting);
        m_lstWaiting = StringList();
        m_bWakePosted = false;
        bEnded = m_bEnded;
    }
    m_taken.notify_one();
    // While Stopping, the batch is dropped uncounted, so the total in the status line stays as it
    // was at the stop.
    if (m_state == State::Walking && !batch.IsEmpty()) {
        m_nShown += batch.Count();
        append(batch);
    }
    if (!bEnded) {
        const std::lock_guard lock(m_mutex);
        // If the walk has not yet collected the previous batch, this one is freed here when Pump
        // returns.
        if (m_lstShown.IsEmpty()) {
            m_lstShown = std::move(batch);
        }
        return;
    }
    // Joining before the rethrow leaves the state Idle even when Pump throws, so Start can be
    // called again.
    Join();
    std::exception_ptr pError;
    {
        const std::lock_guard lock(m_mutex);
        pError = m_pError;
        m_pError = nullptr;
    }
    if (pError) {
        std::rethrow_exception(pError);
    }
}

void CListingWalk::RequestStop(StringList& rest) {
    {
        const std::lock_guard lock(m_mutex);
        m_bStopAsked = true;
        rest = std::move(m_lstWaiting);
        m_lstWaiting = StringList();
    }
    m_taken.notify_one();
    // The sink hears of the stop only when a directory is done; the
    // scanner's reads, between entries.
    m_pScanner->RequestStop();
}

bool CListingWalk::StopOnEscape(const AppendFn& append) {
    if (m_state != State::Walking) {
        return false;
    }
    StringList rest;
    RequestStop(rest);
    m_state = State::Stopping;
    m_bStopped = true;
    if (!rest.IsEmpty()) {
        m_nShown += rest.Count();
        append(rest);
    }
    return true;
}

void CListingWalk::Stop() {
    if (m_state != State::Walking) {
        return;
    }
    StringList rest;
    RequestStop(rest);
    m_state = State::Stopping;
    m_bStopped = true;
}

void CListingWalk::StopAndWait() {
    // Does nothing for a walk already Stopping; Join still waits for its thread.
    Stop();
    Join();
}

void CListingWalk::Join() {
    if (m_thread.joinable()) {
        m_thread.join();
    }
    m_pScanner.reset();
    m_lstShown.RemoveAll();
    m_state = State::Idle;
}

CString CListingWalk::StatusText() const {
    CString text;
    // Tested before the state, so the text stays the same from the stop through Idle until the
    // next Start.
    if (m_bStopped) {
        text.Format(u"Stopped: found %d files.", m_nShown);
        return text;
    }
    if (m_state != State::Idle) {
        text.Format(u"Listing... %d files so far.", m_nShown);
        return text;
    }
    text.Format(u"Found %d files.", m_nShown);
    const std::lock_guard lock(m_mutex);
    if (m_bStartUnreadable) {
        CString unread;
        unread.Format(u" Could not read the working directory: %s.", m_strStartReason);
        text += unread;
    } else if (m_nUnreadable == 1) {
        text += CString(u" Could not read 1 directory.");
    } else if (m_nUnreadable > 1) {
        CString unread;
        unread.Format(u" Could not read %d directories.", m_nUnreadable);
        text += unread;
    }
    return text;
}
