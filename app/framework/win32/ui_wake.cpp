// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
#include "app/framework/ui_wake.h"

#include <atomic>

#include "app/framework/win32/win32.h"
#include "app/framework/win_app.h"

namespace {

constexpr UINT kWakeMessage = WM_APP;
// Timer ids are scoped to their window, and each timer has its own, so one id serves them all.
constexpr UINT_PTR kTimerId = 1;

// A message-only window per timer or wake-up: its WM_TIMER and posted
// messages come through whatever loop the thread runs, and destroying it
// drops those still queued.
class CCallbackWindow {
public:
    // Registers the window class once, on first construction, and shares it after that. The window
    // belongs to the constructing thread, whose message loop must run for the handler to be
    // called.
    explicit CCallbackWindow(std::function<void()> handler) : m_handler(std::move(handler)) {
        static const ATOM s_atom = [] {
            WNDCLASSEXW wc{};
            wc.cbSize = sizeof wc;
            wc.lpfnWndProc = &CCallbackWindow::WindowProc;
            wc.hInstance = ::GetModuleHandleW(nullptr);
            wc.lpszClassName = L"ZendrelCallback";
            return ::RegisterClassExW(&wc);
        }();
        m_hWnd = ::CreateWindowExW(0, MAKEINTATOM(s_atom), L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                   nullptr, ::GetModuleHandleW(nullptr), nullptr);
        ::SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~CCallbackWindow() { ::DestroyWindow(m_hWnd); }
    // The window keeps this object's address in GWLP_USERDATA, so the object must stay where it
    // was built.
    CCallbackWindow(const CCallbackWindow&) = delete;
    CCallbackWindow& operator=(const CCallbackWindow&) = delete;

    HWND Handle() const { return m_hWnd; }
    std::atomic<bool> m_bPosted = false;

private:
    static LRESULT CALLBACK WindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* pSelf = reinterpret_cast<CCallbackWindow*>(::GetWindowLongPtrW(hWnd, GWLP_USERDATA));
        // Messages sent while CreateWindowExW is still running arrive before the address is
        // stored, find null here and get the default handling.
        if (pSelf != nullptr && (message == WM_TIMER || message == kWakeMessage)) {
            if (message == kWakeMessage) {
                // Cleared before the handler runs, so a Post() made during it queues another
                // message. Clearing it afterwards would lose that wake-up.
                pSelf->m_bPosted = false;
            }
            CallReportingErrors(pSelf->m_handler);
            return 0;
        }
        return ::DefWindowProcW(hWnd, message, wParam, lParam);
    }

    std::function<void()> m_handler;
    HWND m_hWnd = nullptr;
};

} // namespace

struct CTimer::Impl : CCallbackWindow {
    using CCallbackWindow::CCallbackWindow;
};

CTimer::CTimer(std::function<void()> handler)
    : m_pImpl(std::make_unique<Impl>(std::move(handler))) {}

CTimer::~CTimer() = default;

// Repeats every interval until Stop(). Calling it again while running replaces the timer, because
// window and id are the same.
void CTimer::Start(unsigned nIntervalMs) {
    ::SetTimer(m_pImpl->Handle(), kTimerId, nIntervalMs, nullptr);
}

void CTimer::Stop() {
    ::KillTimer(m_pImpl->Handle(), kTimerId);
}

struct CWakeUp::Impl : CCallbackWindow {
    using CCallbackWindow::CCallbackWindow;
};

CWakeUp::CWakeUp(std::function<void()> handler)
    : m_pImpl(std::make_unique<Impl>(std::move(handler))) {}

CWakeUp::~CWakeUp() = default;

void CWakeUp::Post() {
    // Only the call that turns the flag from false to true posts. Three calls before the loop gets
    // to the message therefore run the handler once.
    if (!m_pImpl->m_bPosted.exchange(true)) {
        ::PostMessageW(m_pImpl->Handle(), kWakeMessage, 0, 0);
    }
}
