// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// CWnd: a control or window of a dialog, as the dialog code addresses it.
#pragma once

#include "app/framework/afx_types.h"
#include "app/framework/text.h"

// A CWnd wraps a window that the framework created from a template; it does
// not own it. A CWnd that is attached to nothing answers every query with an
// empty or zero result instead of failing, e.g. GetWindowText gives "".
class CWnd {
public:
    CWnd() = default;
    virtual ~CWnd() = default;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    void Attach(HWND hWnd) { m_hWnd = hWnd; }
    HWND GetSafeHwnd() const { return m_hWnd; }

    void SetWindowText(const CString& text);
    CString GetWindowText() const;
    // The client area, at 0,0: what lies inside the border and scroll bars.
    virtual void GetClientRect(CRect* pRect) const;
    BOOL IsIconic() const;
    void SetFocus();
    // SW_HIDE or SW_SHOW. A dialog hidden so runs on, unseen, until it ends.
    void ShowWindow(int nCmdShow);
    // A disabled window takes no input from the mouse or the keyboard.
    void EnableWindow(BOOL bEnable);
    BOOL IsWindowEnabled() const;
    // With redraw off, the window and its children keep what they show while
    // they change; turned on again, all of them repaint once, at the next
    // pass of the message loop. E.g. SetRedraw(FALSE), ten controls
    // disabled, SetRedraw(TRUE): one repaint instead of ten.
    void SetRedraw(BOOL bRedraw);
    // Paints now what waits to be painted in this window, before the rest.
    void UpdateWindow();

    // Handles WM_SETICON (wParam ICON_BIG or ICON_SMALL, lParam the HICON;
    // gives the previous icon) and WM_ICONERASEBKGND (wParam the CPaintDC*);
    // every other message gives 0 unless a derived window answers it.
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

    HICON SetIcon(HICON hIcon, BOOL bBigIcon);

protected:
    // Where SendMessage lands; a class that answers more messages overrides
    // it and passes the rest on.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);

private:
    HWND m_hWnd = nullptr;
    HICON m_hBigIcon = nullptr;
    HICON m_hSmallIcon = nullptr;
};
