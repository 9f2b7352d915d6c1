// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
#include "app/framework/shell.h"
#include "app/framework/toolkit.h"

namespace {

// Checks a shell request, shows it to the test hook if one is set, and otherwise passes it to the
// toolkit. Results above 32 mean the request was taken; a lower one from the hand-over or the
// hook's setting goes to ReportRefusal.
constexpr INT_PTR kHandedOver = 33;
constexpr INT_PTR kFileNotFound = 2;
constexpr INT_PTR kNoAssociation = 31;

ShellHook& Hook() {
    static ShellHook s_hook;
    return s_hook;
}

bool s_bHookTakes = true;

} // namespace

INT_PTR ShellExecuteW(CWnd* pOwner, const char16_t* pszVerb, const char16_t* pszFile,
                      const char16_t* pszParameters, const char16_t* pszDirectory, int nShowCmd) {
    const CString verb = pszVerb ? CString(pszVerb) : CString(u"open");
    const CString file(pszFile);
    if (!(verb == u"open") && !(verb == u"explore")) {
        return kNoAssociation;
    }
    const ShellRequest request{verb, file, RequestUrl(file)};
    // Runs before the empty-path check, so a test also sees requests without a path; unknown verbs
    // have already returned.
    if (Hook()) {
        Hook()(request);
    }
    if (file.IsEmpty()) {
        return kFileNotFound;
    }
    INT_PTR result = kHandedOver;
    if (!Hook()) {
        result = HandToDesktop(pOwner, request, pszParameters, pszDirectory, nShowCmd);
    } else if (!s_bHookTakes) {
        result = kNoAssociation;
    }
    if (result <= 32) {
        ReportRefusal(request);
    }
    return result;
}

// An empty hook sends requests to the desktop again, and bTaken then has no effect.
void SetShellHookForTesting(ShellHook hook, bool bTaken) {
    Hook() = std::move(hook);
    s_bHookTakes = bTaken;
}
