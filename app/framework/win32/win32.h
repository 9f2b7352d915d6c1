// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// The system's headers for the Win32 framework, after the framework's own vocabulary.
#pragma once

// The dialog code is written in a vocabulary of our own (afx_types.h and the
// framework headers), which the system headers would otherwise clash with:
// our headers come first, so that our constants are declared before the
// system's macros of the same names and values, and the few system types
// whose names we use differently are renamed on the way in. Afterwards the
// system's structures are spelled by their tags (tagNMHDR,
// tagINITCOMMONCONTROLSEX) and their functions by their W names.
#include "app/framework/afx_types.h"
#include "app/framework/dialog.h"
#include "app/framework/dialog_template.h"
#include "app/framework/gdi.h"
#include "app/framework/list_ctrl.h"
#include "app/framework/process.h"
#include "app/framework/shell.h"
#include "app/framework/win_app.h"
#include "app/framework/wnd.h"

#define NMHDR SystemNMHDR
#define INITCOMMONCONTROLSEX SystemINITCOMMONCONTROLSEX
// clang-format off
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>
#include <ole2.h>
// clang-format on
#undef NMHDR
#undef INITCOMMONCONTROLSEX

// Macros that would rename our members and functions.
#undef SendMessage
#undef GetWindowText
#undef SetWindowText
#undef SetDlgItemText
#undef GetDlgItemText
#undef GetCurrentDirectory
#undef HDITEM

// CString's units and the system's WCHAR are both UTF-16 code units.
static_assert(sizeof(wchar_t) == sizeof(char16_t));
inline const wchar_t* Wide(const char16_t* psz) {
    return reinterpret_cast<const wchar_t*>(psz);
}
inline wchar_t* Wide(char16_t* psz) {
    return reinterpret_cast<wchar_t*>(psz);
}
inline const char16_t* Utf16(const wchar_t* psz) {
    return reinterpret_cast<const char16_t*>(psz);
}
