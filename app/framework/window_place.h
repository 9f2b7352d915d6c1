// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// Where a window goes on its screen: the template's position within the work area, with its caption
// and close box in reach.
#pragma once

#include "app/framework/afx_types.h"

// rcWork is the screen's work area (what panels leave free), cx by cy the
// window's outer size with its frame, and x, y the template's position from
// the work area's corner. The window goes there, then moves left and up just
// enough to end inside the work area. Where it is too big for that, its top
// stays at the work area's top, so the caption can be grabbed, and its right
// edge at the work area's right, so the close box can be clicked; only the
// far left and the bottom are cut off:
//
//   work 0,0-1280,1024, 700x520 at 0,0          ->  0,0-700,520
//   work 0,24-1280,1024 (a panel on top), 0,0   ->  0,24-700,544
//   work 0,0-640,512, 700x520 at 0,0            ->  -60,0-640,520
CRect PlaceWindow(const CRect& rcWork, int cx, int cy, int x, int y);
