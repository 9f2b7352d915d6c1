// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// CWorkerThread: a thread with a small stack, which std::thread cannot ask for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

// A read-ahead worker runs a loop of directory reads whose deepest frames
// are a sort and the listing's own calls; its buffers are on the heap. A
// small stack lets a walk run hundreds of workers under an address-space
// limit that the platform's default stacks (8 MiB on Linux) would exhaust.
// Sanitizers' frames are several times larger.
//
// The thread is joined by Join or by the destructor. The object must not
// move while its thread runs, so it neither copies nor moves.
//
//   CWorkerThread thread;
//   if (!thread.Start([&] { Serve(queue); })) { ... read here instead ... }
//   thread.Join();
class CWorkerThread {
public:
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    static constexpr std::size_t kStackBytes = std::size_t{1} << 20;
#else
    static constexpr std::size_t kStackBytes = std::size_t{256} << 10;
#endif

    CWorkerThread() = default;
    ~CWorkerThread() {
        Join();
    }
    CWorkerThread(const CWorkerThread&) = delete;
    CWorkerThread& operator=(const CWorkerThread&) = delete;

    // Runs body on a new thread with a stack of kStackBytes. False, with
    // nothing started, when the system refuses the thread or its memory.
    // Only when the last one has been joined.
    bool Start(std::function<void()> body);
    bool Running() const {
        return m_bStarted;
    }
    // Waits for the thread to end; nothing when none was started.
    void Join();

private:
    static void Run(CWorkerThread& self) noexcept {
        self.m_fnBody();
    }
#if defined(_WIN32)
    static unsigned __stdcall Entry(void* self);
#else
    static void* Entry(void* self);
#endif

    std::function<void()> m_fnBody;
    std::uintptr_t m_nHandle = 0; // the platform's handle of the thread
    bool m_bStarted = false;
};
