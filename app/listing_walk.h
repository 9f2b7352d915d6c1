// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// CListingWalk: Enumerate's walk on a thread of its own, its files handed over in batches, and what
// the status line says of it.
#pragma once

#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "app/framework/text.h"
#include "engine/file_scanner.h"
#include "engine/string_list.h"

// The walk runs on a thread of its own while the dialog's thread goes on
// answering; the files it finds wait in one batch until the dialog's thread
// takes them, from a timer every kBatchMs and from the wake-up that the walk
// posts when it finds its first files, when kWakeFiles wait, and when it
// ends:
//
//   CListingWalk walk([&] { wakeUp.Post(); });       // wake: on the walk's thread
//   walk.Start(std::move(pScanner), u"/src");        // Idle -> Walking
//   walk.Pump(append);     // timer, wake-up: the files found since, in walk order
//   walk.StopOnEscape(append);   // Walking -> Stopping: the files so far stay
//   walk.Pump(append);     // the thread has ended (within a read): joined -> Idle
//   walk.StatusText();     // "Stopped: found 1200 files."
//
// Every member is the dialog's thread's, but the sink's calls (the walk's
// thread) and the wake it posts. m_mutex guards what the two share: the
// waiting batch and the walk's news (stop asked, ended, unreadable
// directories, its exception). The walk's thread holds the lock only to hand
// over a directory's files, or to wait while kMaxWaitingFiles wait.
class CListingWalk final : private CWalkSink {
public:
    enum class State { Idle, Walking, Stopping };
    // How often the dialog takes the waiting files; the status line's count
    // goes with them.
    static constexpr unsigned kBatchMs = 100;
    // A batch that grows to kWakeFiles wakes the dialog before the timer,
    // and one of kMaxWaitingFiles holds the walk until the dialog takes it:
    // the files wait in the engine's UTF-16, twice what the list keeps of
    // them, and a walk can outrun the list.
    static constexpr std::size_t kWakeFiles = 8192;
    static constexpr std::size_t kMaxWaitingFiles = 4 * kWakeFiles;
    using AppendFn = std::function<void(const StringList& files)>;

    explicit CListingWalk(std::function<void()> wake);
    // Stops the walk and waits for its thread.
    ~CListingWalk();
    CListingWalk(const CListingWalk&) = delete;
    CListingWalk& operator=(const CListingWalk&) = delete;

    // Idle only: the scanner, its options set, walks from startDir on a
    // thread of its own. The files of an earlier walk are forgotten.
    void Start(std::unique_ptr<CFileScanner> pScanner, std::u16string startDir);
    // Hands the files found since the last call to append, in walk order.
    // Once the walk has ended, joins its thread and frees the scanner (its
    // threads and descriptors are gone by then), and the state is Idle. A
    // std::bad_alloc of the walk is thrown from here, after that.
    void Pump(const AppendFn& append);
    // Escape's rule: a walk that runs is asked to stop, its files found so
    // far handed to append and those it finds later dropped: true, and the
    // dialog stays. Otherwise false, and Escape ends the dialog (once the
    // walk's thread has ended, when it is Stopping). Neither waits: the
    // scanner's reads see the stop within the entry they are reading, and
    // Pump joins the thread once it has ended.
    bool StopOnEscape(const AppendFn& append);
    // Asks a walk that runs to stop, dropping what it found since the last
    // Pump, and returns at once: for the close box.
    void Stop();
    // Stop, then waits for the walk's thread: for the destructor.
    void StopAndWait();

    State GetState() const { return m_state; }
    bool IsBusy() const { return m_state != State::Idle; }
    // The files handed to append so far.
    std::size_t FilesShown() const { return m_nShown; }
    // The status line's text for the walk as it stands:
    //   walking  "Listing... 1200 files so far."
    //   stopped  "Stopped: found 1200 files."
    //   ended    "Found 3 files." "Found 3 files. Could not read 2 directories."
    //            "Found 0 files. Could not read the working directory: REASON."
    CString StatusText() const;

private:
    bool OnDirectory(DirListing& listing) override;
    void OnUnreadable(std::u16string_view path, const std::string& reason) override;
    void Run(std::u16string startDir);
    // Asks the walk to end and hands over what waits, under the lock.
    void RequestStop(StringList& rest);
    void Join();

    std::function<void()> m_wake;
    State m_state = State::Idle;
    bool m_bStopped = false;
    std::size_t m_nShown = 0;
    // The walk's thread's while it runs.
    std::unique_ptr<CFileScanner> m_pScanner;
    std::thread m_thread;

    mutable std::mutex m_mutex;
    // Signalled when the batch is taken or a stop is asked, for a walk held
    // at kMaxWaitingFiles.
    std::condition_variable m_taken;
    StringList m_lstWaiting;
    // The batch the dialog has shown, freed by the walk's thread: its blocks
    // were allocated by the walk's threads, and the dialog's thread has rows
    // to add.
    StringList m_lstShown;
    bool m_bStopAsked = false;
    bool m_bEnded = false;
    // Whether a wake is posted that no Pump has answered yet, and whether
    // the one for the first files was.
    bool m_bWakePosted = false;
    bool m_bFirstPosted = false;
    // Whether the walk has taken up a directory yet: until then, an
    // unreadable one is the working directory.
    bool m_bStarted = false;
    std::size_t m_nUnreadable = 0;
    std::u16string m_strStartReason;
    bool m_bStartUnreadable = false;
    std::exception_ptr m_pError;
};
