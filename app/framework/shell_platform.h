// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// Between shell_common.cpp and a toolkit: the request's URL, and the hand-over to the desktop.
#pragma once

#include <string>

#include "app/framework/shell.h"

// What ShellRequest::sUrl holds for file: its file URL, or "" where the
// desktop takes the path itself (Win32).
std::string RequestUrl(const CString& file);

// Hands a request that has passed the shared checks (a known verb, a path
// that is not empty) to the desktop; greater than 32 when it was taken.
INT_PTR HandToDesktop(CWnd* pOwner, const ShellRequest& request, const char16_t* pszParameters,
                      const char16_t* pszDirectory, int nShowCmd);

// Tells the user that the desktop refused request, where the desktop does
// not say so itself.
void ReportRefusal(const ShellRequest& request);
