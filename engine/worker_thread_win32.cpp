// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// CWorkerThread on Windows: _beginthreadex, so that the C runtime knows the
// thread, with the stack reserved at the size asked for.
#include <process.h>
#include <windows.h>

#include "engine/worker_thread.h"

unsigned __stdcall CWorkerThread::Entry(void* self) {
    Run(*static_cast<CWorkerThread*>(self));
    return 0;
}

bool CWorkerThread::Start(std::function<void()> body) {
    m_fnBody = std::move(body);
    const std::uintptr_t thread =
        ::_beginthreadex(nullptr, static_cast<unsigned>(kStackBytes), Entry, this,
                         STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (thread == 0) {
        return false;
    }
    m_nHandle = thread;
    m_bStarted = true;
    return true;
}

void CWorkerThread::Join() {
    if (!m_bStarted) {
        return;
    }
    const auto thread = reinterpret_cast<HANDLE>(m_nHandle);
    ::WaitForSingleObject(thread, INFINITE);
    ::CloseHandle(thread);
    m_bStarted = false;
    m_fnBody = nullptr;
}
