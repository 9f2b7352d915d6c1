// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// ShellExecuteW: asks the desktop to open a file or show a folder.
#pragma once

#include <functional>
#include <string>

#include "app/framework/afx_types.h"
#include "app/framework/text.h"

class CWnd;

// "open" asks the desktop to open pszFile, "explore" to show that folder.
// The path travels as data, never as a command line: it becomes a file URL
// built from the path's exact bytes, so blanks, quotes, ';', '$(...)' or a
// name that is not valid UTF-8 reach the desktop unchanged. A relative path
// resolves against the process's current directory:
//
//   "a b.txt" in /home/u  ->  file:///home/u/a%20b.txt
//
// On Win32 the path goes to the system's ShellExecuteW as it stands.
//
// Only the verbs "open" and "explore" (or none, for "open") go to the
// desktop, on every platform: any other is refused with SE_ERR_NOASSOC (31)
// and nothing is handed over, since an unknown verb could name whatever
// action is registered for the file's type. An empty path does nothing.
// Parameters, directory and show command are taken for the caller's record
// only. Greater than 32 when the desktop took the request; its own answer
// (whether an application started) is not waited for.
//
// When the desktop refuses the request, the user learns why: on Win32 the
// shell shows its own message; on Linux, whose desktop says nothing, the
// error box names the file and the reason:
//
//   Cannot open the file "/t/a.xyz": No application is set to open it.
//   Cannot show the folder "/gone": No such file or directory.
INT_PTR ShellExecuteW(CWnd* pOwner, const char16_t* pszVerb, const char16_t* pszFile,
                      const char16_t* pszParameters, const char16_t* pszDirectory, int nShowCmd);

// True when path names the same file from any current directory.
bool IsAbsolutePath(const CString& path);

// One request as the desktop would get it; sUrl is the encoded file URL,
// empty when the path is (and on Win32, which needs none).
struct ShellRequest {
    CString strVerb;
    CString strFile;
    std::string sUrl;
};

// Tests only: while set, every request goes to hook and none to the desktop,
// which answers bTaken (false plays a desktop that refuses every request).
using ShellHook = std::function<void(const ShellRequest& request)>;
void SetShellHookForTesting(ShellHook hook, bool bTaken = true);
