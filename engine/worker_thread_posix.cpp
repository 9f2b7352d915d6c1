// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// CWorkerThread on POSIX threads, the stack size set through the thread's attributes.
#include <pthread.h>

#include "engine/worker_thread.h"

// Start keeps the body in the object and hands that object to Entry on the new thread; Join waits,
// then drops the body.
static_assert(sizeof(pthread_t) <= sizeof(std::uintptr_t));

void* CWorkerThread::Entry(void* self) {
    Run(*static_cast<CWorkerThread*>(self));
    return nullptr;
}

bool CWorkerThread::Start(std::function<void()> body) {
    // Stored before the thread exists, which may call it before pthread_create even returns.
    m_fnBody = std::move(body);
    pthread_attr_t attributes;
    if (::pthread_attr_init(&attributes) != 0) {
        return false;
    }
    pthread_t thread{};
    // A refused stack size skips pthread_create, so no thread runs on the default stack.
    const bool started = ::pthread_attr_setstacksize(&attributes, kStackBytes) == 0 &&
                         ::pthread_create(&thread, &attributes, Entry, this) == 0;
    ::pthread_attr_destroy(&attributes);
    if (started) {
        m_nHandle = static_cast<std::uintptr_t>(thread);
        m_bStarted = true;
    }
    return started;
}

void CWorkerThread::Join() {
    if (!m_bStarted) {
        return;
    }
    ::pthread_join(static_cast<pthread_t>(m_nHandle), nullptr);
    m_bStarted = false;
    // Released only after the join, when the thread can no longer be running it.
    m_fnBody = nullptr;
}
