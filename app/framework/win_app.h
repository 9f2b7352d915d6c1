// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// CWinApp and the process-wide services: start-up, the error box, the current directory.
#pragma once

#include <functional>
#include <span>

#include "app/framework/afx_types.h"
#include "app/framework/text.h"

class CWnd;

// The one application object. Constructing it registers it; AfxWinMain
// then starts the GUI, calls InitInstance, and ends the process when it
// returns FALSE (after ExitInstance) or, when it returns TRUE, once the
// event loop ends.
class CWinApp {
public:
    // With no name, the application is named after the executable's file
    // name without its extension (".../bin/zendrel" -> "zendrel").
    explicit CWinApp(const char16_t* pszAppName = nullptr);
    virtual ~CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    virtual BOOL InitInstance() { return TRUE; }
    virtual int ExitInstance() { return 0; }

    // The command nID, routed through the application's command map; FALSE
    // when nothing handles it.
    BOOL OnCmdMsg(UINT nID);

    // Remembers the settings key name; nothing is ever read from it or
    // written to it.
    void SetRegistryKey(const char16_t* pszRegistryKey);
    const CString& GetAppName() const { return m_strAppName; }

    CWnd* m_pMainWnd = nullptr;

    struct CommandEntry {
        UINT nID;
        void (CWinApp::*pfn)();
    };

protected:
    // The default help handler; there is no help to show.
    void OnHelp() {}
    virtual std::span<const CommandEntry> GetCommandMap() const { return {}; }

private:
    friend int RunApplication(const std::function<void()>& runEventLoop);

    CString m_strAppName;
    CString m_strRegistryKey;
};

CWinApp* AfxGetApp();
// The application's name, also when no CWinApp exists (as in tests).
CString AfxGetAppName();

// Starts the GUI and runs the registered application; the process's exit code.
int AfxWinMain(int argc, char** argv);

inline constexpr UINT MB_OK = 0x0000;
inline constexpr UINT MB_ICONERROR = 0x0010;

// Shows text in a message box captioned with the application's name and
// waits for the user; IDOK.
int AfxMessageBox(const CString& text, UINT nType = MB_OK | MB_ICONERROR);

// Runs handler. An exception of the framework's kind that leaves it (a
// CException, or std::bad_alloc as running out of memory) is shown in the
// error box instead of going further; false then.
bool CallReportingErrors(const std::function<void()>& handler);

// Tests only: while set, message boxes go to hook instead of the screen.
using MessageBoxHook = std::function<void(const CString& caption, const CString& text)>;
void SetMessageBoxHookForTesting(MessageBoxHook hook);
