// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// CWaitCursor and CBusyCursor: the cursor that says the program is at work, for as long as the
// object lives.
#pragma once

#include "app/framework/afx_types.h"

class CWnd;

// The wait cursor, for work that holds the user-interface thread: shown by
// the constructor and taken back by the destructor, so a handler that ends
// by an exception restores the cursor too. Nested wait cursors stack: the
// cursor returns to normal when the outermost one ends.
class CWaitCursor {
public:
    CWaitCursor();
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
};

// The busy cursor (the arrow with the hourglass) over the window and its
// controls, for work that goes on elsewhere while the window still answers:
//
//   auto pBusy = std::make_unique<CBusyCursor>(dlg);   // the walk starts
//   pBusy.reset();                                     // the walk has ended
class CBusyCursor {
public:
    explicit CBusyCursor(CWnd& window);
    ~CBusyCursor();
    CBusyCursor(const CBusyCursor&) = delete;
    CBusyCursor& operator=(const CBusyCursor&) = delete;

private:
    HWND m_hWnd;
};
