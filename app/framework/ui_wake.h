// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// CTimer and CWakeUp: what calls the user-interface thread back, on a schedule or from another
// thread.
#pragma once

#include <functional>
#include <memory>

// Both are made on the user-interface thread and call their handler there,
// from its event loop (a dialog's modal loop, a message box's too), guarded
// as the message map's handlers are: a CException or std::bad_alloc that
// leaves the handler shows the error box. Neither calls its handler once it
// is destroyed.
//
//   CTimer progress([this] { ShowProgress(); });
//   progress.Start(100);         // every 100 ms, until Stop or destruction
//   CWakeUp done([this] { TakeResults(); });
//   done.Post();                 // from any thread; posts not yet handled
//                                // come as one call
class CTimer {
public:
    explicit CTimer(std::function<void()> handler);
    ~CTimer();
    CTimer(const CTimer&) = delete;
    CTimer& operator=(const CTimer&) = delete;

    // Starts the timer, or restarts it with the new interval.
    void Start(unsigned nIntervalMs);
    void Stop();

private:
    struct Impl;
    std::unique_ptr<Impl> m_pImpl;
};

class CWakeUp {
public:
    explicit CWakeUp(std::function<void()> handler);
    // Its owner sees to it that no other thread posts any more (by joining
    // the thread first).
    ~CWakeUp();
    CWakeUp(const CWakeUp&) = delete;
    CWakeUp& operator=(const CWakeUp&) = delete;

    // Safe from any thread.
    void Post();

private:
    struct Impl;
    std::unique_ptr<Impl> m_pImpl;
};
