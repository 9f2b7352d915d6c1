// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// The small vocabulary of types and constants that the dialog code is written in.
#pragma once

#include <cstdint>

// These mirror the values the dialog code was designed around, so that a
// number such as SW_SHOW (5) means the same everywhere; they are our own
// definitions, not a copy of any system header.
using BOOL = int;
using UINT = unsigned int;
// As wide as the platform's own: 32 bits on Win32, where it must match.
using DWORD = unsigned long;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using INT_PTR = std::intptr_t;

inline constexpr BOOL TRUE = 1;
inline constexpr BOOL FALSE = 0;

// A window as the toolkit knows it, opaque to the dialog code; null for none.
// Only the framework looks inside.
struct HWND__;
using HWND = HWND__*;

// An icon owned by the framework for the life of the process; null when the
// resource is missing. Drawing a null icon draws nothing.
struct HICON__;
using HICON = HICON__*;
using HCURSOR = HICON;

class CRect {
public:
    CRect() = default;
    CRect(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) {}
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }

    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// The header of a control's notification: which control sent which code.
class CWnd;
struct NMHDR {
    CWnd* hwndFrom = nullptr;
    UINT idFrom = 0;
    UINT code = 0;
};

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDC_STATIC = -1;

inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOW = 5;

inline constexpr UINT BST_UNCHECKED = 0;
inline constexpr UINT BST_CHECKED = 1;

inline constexpr UINT ID_HELP = 0xE146;

// The metrics GetSystemMetrics (gdi.h) gives, of a type of their own, so
// that the framework's function is an overload beside the system's.
enum SystemMetric : int { SM_CXVSCROLL = 2, SM_CXICON = 11, SM_CYICON = 12 };

inline constexpr UINT WM_PAINT = 0x000F;
inline constexpr UINT WM_ICONERASEBKGND = 0x0027;
inline constexpr UINT WM_QUERYDRAGICON = 0x0037;
inline constexpr UINT WM_SETICON = 0x0080;

inline constexpr WPARAM ICON_SMALL = 0;
inline constexpr WPARAM ICON_BIG = 1;

inline constexpr UINT NM_DBLCLK = static_cast<UINT>(-3);

inline constexpr DWORD ICC_WIN95_CLASSES = 0xFF;

struct INITCOMMONCONTROLSEX {
    DWORD dwSize = 0;
    DWORD dwICC = 0;
};

// Always succeeds: the widgets need no set-up before they are created.
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* pInit);
