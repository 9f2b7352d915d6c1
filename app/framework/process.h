// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// The process's own state that the dialog reads: its current directory, and names made absolute by
// it.
#pragma once

#include "app/framework/afx_types.h"
#include "app/framework/text.h"

// The current directory, whole however long it is; on POSIX its bytes
// decode as engine/utf.h says, so it converts back to the same bytes. FALSE,
// with directory left empty, when it cannot be read (e.g. it was removed).
BOOL GetCurrentDirectory(CString& directory);

// name as an absolute path: joined to the current directory unless it is
// absolute already, with "." and ".." taken out by their names alone (the
// current directory holds no links to resolve, so ".." is its parent), the
// way the system itself finds the file:
//
//   AbsolutePath(u"../Zendrel/test.txt") == u"/home/u/Zendrel/test.txt"   in /home/u/run
//
// Empty when the current directory cannot be read.
CString AbsolutePath(const CString& name);
