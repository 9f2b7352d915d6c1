// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// What screen readers learn of a control beyond what the system's own accessibility finds.
#pragma once

#include "app/framework/win32/win32.h"

// The system names an edit field by the static text before it, but a list
// view after a button by nothing. This names the list as its first column's
// heading reads ("" with no column), and is called whenever that heading
// may have changed: as the list's window text and as an annotation of its
// accessible name (IAccPropServices), which the system's proxies prefer.
void NameListByFirstHeading(HWND hList);
