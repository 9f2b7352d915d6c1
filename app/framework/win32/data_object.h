// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// The list's copied rows on the clipboard and in a drag: the formats, and a thin OLE data object.
#pragma once

#include <functional>

#include "app/framework/list_copy.h"
#include "app/framework/win32/win32.h"

// The formats that rows travel in:
//
//   CF_UNICODETEXT  the rows' text as CopyRows gives it with CR LF, and a NUL
//   CF_HDROP        when every row is an absolute path: a DROPFILES of the
//                   paths in UTF-16, so a file manager copies the files
//
// RenderRows makes a fresh movable global block of one of them, null for a
// format the rows do not have (or when memory runs out); its caller owns it.
HGLOBAL RenderRows(const CopiedRows& rows, CLIPFORMAT cfFormat);

// Puts the rows on the clipboard in every format they have, for hOwner.
// False when the clipboard could not be had.
bool CopyRowsToClipboard(HWND hOwner, const CopiedRows& rows);

// Drags the rows out of the list, as copies, until the mouse button comes up
// or Escape is pressed. Returns the drop's effect (DROPEFFECT_NONE when
// nothing took them).
DWORD DragRows(const CopiedRows& rows);

// Called instead of the drag loop with the data object a drag would offer,
// when set; null restores the real drag.
using DragHook = std::function<void(IDataObject*)>;
void SetDragHookForTesting(DragHook hook);
