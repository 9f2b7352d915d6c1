// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// Icons, painting and system metrics, as far as a dialog's own painting needs them.
#pragma once

#include <memory>

#include "app/framework/afx_types.h"

class CWnd;

// The icon resource number id from the program's own resources (with Qt, the
// file ":/icons/<id>.ico"). Loaded once and kept for the life of the
// process; null when the program carries no such icon.
HICON LoadIconResource(UINT id);

// SM_CXVSCROLL (the vertical scroll bar's width), SM_CXICON and SM_CYICON
// (the size of a window's big icon, 32), as the toolkit has them (on Win32
// the system's figure).
//
//   GetSystemMetrics(SM_CXICON) == 32
int GetSystemMetrics(SystemMetric nIndex);

// A paint context for a window, valid only while the window handles a paint
// message (see CDialog's message map); it ends when the object goes.
class CPaintDC {
public:
    explicit CPaintDC(CWnd* pWnd);
    ~CPaintDC();
    CPaintDC(const CPaintDC&) = delete;
    CPaintDC& operator=(const CPaintDC&) = delete;

    // What WM_ICONERASEBKGND takes as its wParam.
    WPARAM GetSafeHdc() const;
    // Draws hIcon at its big size with its top left corner at x, y. A null
    // icon draws nothing and gives FALSE.
    BOOL DrawIcon(int x, int y, HICON hIcon);
    // Fills the window's client area with its background, as under an icon.
    void EraseBackground();

private:
    // The toolkit's drawing state, opaque here.
    struct Painter;

    CWnd* m_pWnd;
    std::unique_ptr<Painter> m_pPainter;
};
