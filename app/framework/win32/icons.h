// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// The resource icons the framework loaded, at the sizes a window shows them.
#pragma once

#include "app/framework/win32/win32.h"

// The small image (SM_CXSMICON) of the resource icon whose big image is
// hIcon, so that a window's title bar does not shrink the big one; hIcon
// itself when it came from anywhere else.
HICON SmallIconFor(HICON hIcon);
