// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
#include "app/framework/window_place.h"

#include <algorithm>

// Shifts a window's rectangle into the work area, skipping the left clamp when the window is too
// wide and applying the top clamp last.
CRect PlaceWindow(const CRect& rcWork, int cx, int cy, int x, int y) {
    int left = std::min(rcWork.left + x, rcWork.right - cx);
    if (cx <= rcWork.Width()) {
        left = std::max(left, rcWork.left);
    }
    const int top = std::max(std::min(rcWork.top + y, rcWork.bottom - cy), rcWork.top);
    return CRect(left, top, left + cx, top + cy);
}
