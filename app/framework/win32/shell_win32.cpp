// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
#include "app/framework/shell.h"
#include "app/framework/win32/win32.h"
#include "app/framework/wnd.h"

namespace {

// The system's ShellExecuteW reports success as a value above 32, so 33 is the lowest result that
// callers take as success.
constexpr INT_PTR kHandedOver = 33;

// A local static is built on first use, so the order in which files initialise doesn't matter.
ShellHook& Hook() {
    static ShellHook s_hook;
    return s_hook;
}

} // namespace

INT_PTR ShellExecuteW(CWnd* pOwner, const char16_t* pszVerb, const char16_t* pszFile,
                      const char16_t* pszParameters, const char16_t* pszDirectory, int nShowCmd) {
    const CString verb = pszVerb ? CString(pszVerb) : CString(u"open");
    const CString file(pszFile);
    // With a hook set, nothing is launched. The hook sees even an empty file name, though the
    // result is still ERROR_FILE_NOT_FOUND (2).
    if (Hook()) {
        Hook()(ShellRequest{verb, file, {}});
        return file.IsEmpty() ? ERROR_FILE_NOT_FOUND : kHandedOver;
    }
    if (file.IsEmpty()) {
        return ERROR_FILE_NOT_FOUND;
    }
    const HWND hOwner = pOwner ? pOwner->GetSafeHwnd() : nullptr;
    const HINSTANCE hResult =
        ::ShellExecuteW(hOwner, Wide(verb.GetString()), Wide(file.GetString()), Wide(pszParameters),
                        Wide(pszDirectory), nShowCmd);
    return reinterpret_cast<INT_PTR>(hResult);
}

void SetShellHookForTesting(ShellHook hook) {
    Hook() = std::move(hook);
}
