// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// A dialog's layout as plain data: its frame and every control, in dialog units.
#pragma once

#include <span>

#include "app/framework/afx_types.h"

// Dialog units keep a form's proportions under any font: one horizontal unit
// is a quarter of the dialog font's average character width, one vertical
// unit an eighth of its height. With a font 7 pixels wide on average and 16
// high, a control at 4,17 of 110x11 units lands at 7,34 with 193x22 pixels.
//
// Controls are created in the order they are listed, which is also the tab
// order of those carrying WS_TABSTOP.

enum class ControlKind { Label, Edit, CheckBox, RadioButton, PushButton, ListView };

// Window styles.
inline constexpr DWORD WS_POPUP = 0x80000000;
inline constexpr DWORD WS_CHILD = 0x40000000;
inline constexpr DWORD WS_VISIBLE = 0x10000000;
inline constexpr DWORD WS_CAPTION = 0x00C00000;
inline constexpr DWORD WS_BORDER = 0x00800000;
inline constexpr DWORD WS_SYSMENU = 0x00080000;
inline constexpr DWORD WS_GROUP = 0x00020000;
inline constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
inline constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
inline constexpr DWORD WS_TABSTOP = 0x00010000;
inline constexpr DWORD WS_EX_RIGHT = 0x00001000;
inline constexpr DWORD WS_EX_APPWINDOW = 0x00040000;

// Dialog styles.
inline constexpr DWORD DS_FIXEDSYS = 0x0008;
inline constexpr DWORD DS_SETFONT = 0x0040;
inline constexpr DWORD DS_MODALFRAME = 0x0080;

// Control styles.
inline constexpr DWORD SS_LEFT = 0x0000;
inline constexpr DWORD SS_RIGHT = 0x0002;
inline constexpr DWORD ES_LEFT = 0x0000;
inline constexpr DWORD ES_AUTOHSCROLL = 0x0080;
inline constexpr DWORD BS_PUSHBUTTON = 0x0000;
inline constexpr DWORD BS_DEFPUSHBUTTON = 0x0001;
inline constexpr DWORD BS_AUTOCHECKBOX = 0x0003;
inline constexpr DWORD BS_AUTORADIOBUTTON = 0x0009;
inline constexpr DWORD LVS_REPORT = 0x0001;
inline constexpr DWORD LVS_SINGLESEL = 0x0004;
inline constexpr DWORD LVS_SHOWSELALWAYS = 0x0008;
inline constexpr DWORD LVS_EDITLABELS = 0x0200;
inline constexpr DWORD LVS_NOSORTHEADER = 0x8000;

struct DialogItemTemplate {
    int nId; // IDC_STATIC for controls nobody addresses
    ControlKind kind;
    const char16_t* pszText;
    int x, y, cx, cy; // dialog units, relative to the client area
    DWORD dwStyle;
    DWORD dwExStyle;
};

struct DialogTemplate {
    UINT nId;
    const char16_t* pszCaption;
    int x, y, cx, cy; // dialog units; cx by cy is the client area
    DWORD dwStyle;
    DWORD dwExStyle;
    const char16_t* pszFont; // stands for the desktop's default UI font
    int nPointSize;
    std::span<const DialogItemTemplate> items;
};
