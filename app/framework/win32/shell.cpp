// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
#include "app/framework/shell.h"
#include "app/framework/toolkit.h"
#include "app/framework/win32/win32.h"
#include "app/framework/wnd.h"

bool IsAbsolutePath(const CString& path) {
    // A drive's root (C:\...) or a share (\\server\share\...).
    const std::u16string& text = path.Std();
    const auto isSeparator = [](char16_t c) { return c == u'\\' || c == u'/'; };
    if (text.size() >= 3 && text[1] == u':' && isSeparator(text[2])) {
        const char16_t drive = static_cast<char16_t>(text[0] | 0x20);
        return drive >= u'a' && drive <= u'z';
    }
    return text.size() >= 2 && isSeparator(text[0]) && isSeparator(text[1]);
}

std::string RequestUrl(const CString& /*file*/) {
    return {};
}

INT_PTR HandToDesktop(CWnd* pOwner, const ShellRequest& request, const char16_t* pszParameters,
                      const char16_t* pszDirectory, int nShowCmd) {
    const HWND hOwner = pOwner ? pOwner->GetSafeHwnd() : nullptr;
    const HINSTANCE hResult = ::ShellExecuteW(hOwner, Wide(request.strVerb.GetString()),
                                              Wide(request.strFile.GetString()),
                                              Wide(pszParameters), Wide(pszDirectory), nShowCmd);
    return reinterpret_cast<INT_PTR>(hResult);
}

void ReportRefusal(const ShellRequest& /*request*/) {
    // The shell has shown its own message, over the owner window.
}
