// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// Thin wrappers over the messages of the dialog's controls, one class per kind of control.
#pragma once

#include <string>

#include "app/framework/win32/win32.h"

// Each wrapper holds a control's handle and owns nothing: the dialog manager
// creates the controls from the template and destroys them with the dialog.
// A wrapper over a null handle sends nothing and answers 0.
class CControl {
public:
    explicit CControl(HWND hWnd) : m_hWnd(hWnd) {}
    HWND Handle() const { return m_hWnd; }

    // WM_GETTEXT, whole however long it is, and WM_SETTEXT.
    std::u16string GetText() const;
    void SetText(const char16_t* pszText) const;

protected:
    LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;

private:
    HWND m_hWnd;
};

// BUTTON: push buttons, check boxes and radio buttons.
class CButtonControl : public CControl {
public:
    using CControl::CControl;
    UINT GetCheck() const { return static_cast<UINT>(Send(BM_GETCHECK)); }
    void SetCheck(UINT nCheck) const { Send(BM_SETCHECK, nCheck); }
    // As a click of the mouse would: the parent gets BN_CLICKED.
    void Click() const { Send(BM_CLICK); }
};

// SysListView32 in report mode; its rows are the owner's (LVS_OWNERDATA),
// so only their number is set here, and the control asks for the texts it
// shows through LVN_GETDISPINFOW.
class CListView : public CControl {
public:
    using CControl::CControl;

    void InsertColumn(int nCol, const char16_t* pszHeading, int nFormat, int nWidth) const;
    // The list is named for screen readers as its first heading reads,
    // whichever of these changes it.
    void DeleteColumn(int nCol) const;
    void SetColumnText(int nCol, const char16_t* pszHeading) const;
    BOOL SetColumnWidth(int nCol, int cx) const;
    int GetColumnWidth(int nCol) const;
    // Keeps the scroll position; redraws what is in view.
    void SetItemCount(int nCount) const;
    void DeleteAllItems() const { Send(LVM_DELETEALLITEMS); }
    void RedrawItem(int nItem) const;
    int GetSelectionMark() const { return static_cast<int>(Send(LVM_GETSELECTIONMARK)); }
    // The row that shows the focus (LVIS_FOCUSED), -1 for none; FocusItem
    // moves it there without selecting it or moving the selection mark.
    int GetFocusedItem() const;
    void FocusItem(int nItem) const;
    int GetItemCount() const;
    void SetExtendedStyle(DWORD dwExStyle) const;
};
