// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// What each toolkit gives the shared part of CWinApp: the program's name and the plain message box.
#pragma once

#include <functional>

#include "app/framework/afx_types.h"
#include "app/framework/text.h"

// The executable's file name without its extension: ".../zendrel.exe" ->
// "zendrel"; inner dots stay ("a.b.exe" -> "a.b").
CString ExecutableBaseName();

// Shows text captioned with caption (an error icon with MB_ICONERROR) and
// waits until the user closes it.
void ShowMessageBox(const CString& caption, const CString& text, UINT nType);

// What AfxWinMain does once the toolkit is up: names the application after
// the executable unless it has a name, runs InitInstance (guarded), then
// runEventLoop when InitInstance asked for it, and ExitInstance. The
// process's exit code; 1 with no application or a failed InitInstance.
int RunApplication(const std::function<void()>& runEventLoop);
