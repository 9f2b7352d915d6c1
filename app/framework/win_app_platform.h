// What each toolkit gives the shared part of CWinApp: the program's name and the plain message box.
#pragma once

#include "app/framework/afx_types.h"
#include "app/framework/text.h"

// The executable's file name without its extension: ".../zendrel.exe" ->
// "zendrel"; inner dots stay ("a.b.exe" -> "a.b").
CString ExecutableBaseName();

// Shows text captioned with caption (an error icon with MB_ICONERROR) and
// waits until the user closes it.
void ShowMessageBox(const CString& caption, const CString& text, UINT nType);
