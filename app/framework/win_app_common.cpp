// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
#include <new>

#include "app/framework/exceptions.h"
#include "app/framework/win_app.h"
#include "app/framework/toolkit.h"

namespace {

// Keeps the pointer to the registered application object and drives that object from InitInstance
// to ExitInstance. The constructor registers it and RunApplication looks it up, so the object must
// be constructed first. Framework exceptions caught by CallReportingErrors go through
// AfxMessageBox, which prefers the hook to the screen.
CWinApp* s_pApp = nullptr;

MessageBoxHook& BoxHook() {
    static MessageBoxHook s_hook;
    return s_hook;
}

} // namespace

CWinApp::CWinApp(const char16_t* pszAppName) : m_strAppName(pszAppName) {
    s_pApp = this;
}

CWinApp::~CWinApp() {
    // A CWinApp constructed later has replaced this one in s_pApp; destroying the older object
    // must not unregister the newer.
    if (s_pApp == this) {
        s_pApp = nullptr;
    }
}

BOOL CWinApp::OnCmdMsg(UINT nID) {
    for (const CommandEntry& entry : GetCommandMap()) {
        if (entry.nID == nID) {
            (this->*entry.pfn)();
            return TRUE;
        }
    }
    return FALSE;
}

void CWinApp::SetRegistryKey(const char16_t* pszRegistryKey) {
    m_strRegistryKey = CString(pszRegistryKey);
}

CWinApp* AfxGetApp() {
    return s_pApp;
}

CString AfxGetAppName() {
    if (s_pApp && !s_pApp->GetAppName().IsEmpty()) {
        return s_pApp->GetAppName();
    }
    return ExecutableBaseName();
}

int RunApplication(const std::function<void()>& runEventLoop) {
    CWinApp* pApp = AfxGetApp();
    if (pApp == nullptr) {
        return 1;
    }
    if (pApp->m_strAppName.IsEmpty()) {
        pApp->m_strAppName = ExecutableBaseName();
    }
    BOOL bRunLoop = FALSE;
    // Only InitInstance is guarded. A reported exception gives exit code 1 and skips both the
    // event loop and ExitInstance, whereas a plain FALSE skips just the loop.
    if (!CallReportingErrors([&] { bRunLoop = pApp->InitInstance(); })) {
        return 1;
    }
    if (bRunLoop) {
        runEventLoop();
    }
    return pApp->ExitInstance();
}

bool CallReportingErrors(const std::function<void()>& handler) {
    try {
        handler();
        return true;
    } catch (const CException& e) {
        AfxMessageBox(e.GetErrorMessage());
    } catch (const std::bad_alloc&) {
        AfxMessageBox(CMemoryException().GetErrorMessage());
    }
    return false;
}

int AfxMessageBox(const CString& text, UINT nType) {
    const CString caption = AfxGetAppName();
    if (BoxHook()) {
        BoxHook()(caption, text);
        return IDOK;
    }
    ShowMessageBox(caption, text, nType);
    return IDOK;
}

void SetMessageBoxHookForTesting(MessageBoxHook hook) {
    BoxHook() = std::move(hook);
}
