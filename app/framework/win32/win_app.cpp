// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
#include "app/framework/win_app.h"

#include <string>

#include "app/framework/win32/win32.h"
#include "app/framework/toolkit.h"

// Connects the application to its Win32 process: the entry point hands RunApplication a message
// loop to run, and small helpers name the executable, show message boxes and load common controls.
// The framework's own types are converted to the system's on the way out.
CString ExecutableBaseName() {
    std::u16string path(MAX_PATH, u'\0');
    for (;;) {
        const DWORD nLength =
            ::GetModuleFileNameW(nullptr, Wide(path.data()), static_cast<DWORD>(path.size()));
        if (nLength == 0) {
            return CString();
        }
        // A truncated path returns the full buffer size, so only a smaller length is complete.
        // Otherwise the buffer doubles, 260 to 520 and on.
        if (nLength < path.size()) {
            path.resize(nLength);
            break;
        }
        path.resize(path.size() * 2);
    }
    const std::size_t nSlash = path.find_last_of(u"\\/");
    std::u16string name = nSlash == std::u16string::npos ? path : path.substr(nSlash + 1);
    // Only the last extension goes: "a.b.exe" -> "a.b".
    const std::size_t nDot = name.rfind(u'.');
    // A dot in first place is no extension: ".exe" stays whole.
    if (nDot != std::u16string::npos && nDot > 0) {
        name.resize(nDot);
    }
    return CString(name);
}

void ShowMessageBox(const CString& caption, const CString& text, UINT nType) {
    ::MessageBoxW(::GetActiveWindow(), Wide(text.GetString()), Wide(caption.GetString()), nType);
}

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* pInit) {
    if (pInit == nullptr) {
        return FALSE;
    }
    tagINITCOMMONCONTROLSEX init{};
    init.dwSize = sizeof(init);
    init.dwICC = pInit->dwICC;
    return ::InitCommonControlsEx(&init);
}

int AfxWinMain(int /*argc*/, char** /*argv*/) {
    return RunApplication([] {
        MSG msg;
        // GetMessageW returns 0 for WM_QUIT and -1 on failure; both end the loop.
        while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    });
}
