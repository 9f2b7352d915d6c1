// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
#include "app/framework/wait_cursor.h"

#include "app/framework/win32/win32.h"

namespace {

int s_nDepth = 0;
HCURSOR s_hRestore = nullptr;

} // namespace

CWaitCursor::CWaitCursor() {
    const HCURSOR hWait = ::LoadCursorW(nullptr, IDC_WAIT);
    if (s_nDepth++ == 0) {
        s_hRestore = ::SetCursor(hWait);
    } else {
        ::SetCursor(hWait);
    }
}

CWaitCursor::~CWaitCursor() {
    if (--s_nDepth == 0) {
        ::SetCursor(s_hRestore);
    }
}
