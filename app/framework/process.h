// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// The process's own state that the dialog reads: its current directory.
#pragma once

#include "app/framework/afx_types.h"
#include "app/framework/text.h"

// The current directory, whole however long it is; on POSIX its bytes
// decode as engine/utf.h says, so it converts back to the same bytes. FALSE,
// with directory left empty, when it cannot be read (e.g. it was removed).
BOOL GetCurrentDirectory(CString& directory);
