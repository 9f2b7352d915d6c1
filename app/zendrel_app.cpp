// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
#include "app/zendrel_app.h"

#include "app/zendrel_dlg.h"
#include "engine/thread_memory.h"

std::span<const CWinApp::CommandEntry> CZendrelApp::GetCommandMap() const {
    static const CommandEntry s_map[] = {
        {ID_HELP, &CZendrelApp::OnHelp},
    };
    return s_map;
}

BOOL CZendrelApp::InitInstance() {
    // Enumerate's worker threads share a few heap arenas rather than each
    // reserving one of its own.
    BoundThreadArenas();

    INITCOMMONCONTROLSEX init;
    init.dwSize = sizeof(init);
    init.dwICC = ICC_WIN95_CLASSES;
    InitCommonControlsEx(&init);

    CWinApp::InitInstance();

    // Registered as the framework expects; no setting is ever stored.
    SetRegistryKey(u"Local AppWizard-Generated Applications");

    CZendrelDlg dlg;
    m_pMainWnd = &dlg;
    dlg.DoModal();
    m_pMainWnd = nullptr;
    return FALSE;
}
