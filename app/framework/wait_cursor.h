// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// CWaitCursor: the busy cursor for as long as the object lives.
#pragma once

// Shown by the constructor and taken back by the destructor, so a handler
// that ends by an exception restores the cursor too. Nested wait cursors
// stack: the cursor returns to normal when the outermost one ends.
class CWaitCursor {
public:
    CWaitCursor();
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
};
