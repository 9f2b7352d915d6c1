// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
#include "app/framework/ui_wake.h"

#include <atomic>

#include <QObject>
#include <QTimer>

#include "app/framework/win_app.h"

struct CTimer::Impl {
    QTimer timer;
};

CTimer::CTimer(std::function<void()> handler) : m_pImpl(std::make_unique<Impl>()) {
    QObject::connect(&m_pImpl->timer, &QTimer::timeout,
                     [handler = std::move(handler)] { CallReportingErrors(handler); });
}

CTimer::~CTimer() = default;

void CTimer::Start(unsigned nIntervalMs) {
    m_pImpl->timer.start(static_cast<int>(nIntervalMs));
}

void CTimer::Stop() {
    m_pImpl->timer.stop();
}

// The calls are queued to an object of the user-interface thread; Qt drops
// those still queued when the object goes.
struct CWakeUp::Impl {
    std::function<void()> handler;
    QObject receiver;
    std::atomic<bool> bPosted = false;
};

CWakeUp::CWakeUp(std::function<void()> handler) : m_pImpl(std::make_unique<Impl>()) {
    m_pImpl->handler = std::move(handler);
}

CWakeUp::~CWakeUp() = default;

void CWakeUp::Post() {
    Impl* pImpl = m_pImpl.get();
    if (pImpl->bPosted.exchange(true)) {
        return;
    }
    QMetaObject::invokeMethod(
        &pImpl->receiver,
        [pImpl] {
            pImpl->bPosted = false;
            CallReportingErrors(pImpl->handler);
        },
        Qt::QueuedConnection);
}
