// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// CDialog: a dialog built from a template, with data exchange and a message map.
#pragma once

#include <map>
#include <memory>
#include <span>

#include "app/framework/dialog_template.h"
#include "app/framework/toolkit.h"
#include "app/framework/wnd.h"

class CDialog;
class CListCtrl;

// One data exchange between the controls and the dialog's fields; reading
// the form when m_bSaveAndValidate is TRUE, writing it otherwise.
class CDataExchange {
public:
    CDataExchange(CDialog* pDlgWnd, BOOL bSaveAndValidate)
        : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}
    BOOL m_bSaveAndValidate;
    CDialog* m_pDlgWnd;
};

// An edit field's text to or from value.
void DDX_Text(CDataExchange* pDX, int nIDC, CString& value);
// Binds control to the dialog's control nIDC; the first exchange attaches
// it, later ones change nothing.
void DDX_Control(CDataExchange* pDX, int nIDC, CListCtrl& control);

// What a dialog answers, as a table its class returns from GetMessageMap:
//
//   static const MessageMapEntry map[] = {
//       MessageMapEntry::Clicked(IDC_GO, &CMyDlg::OnGo),
//       MessageMapEntry::Notify(NM_DBLCLK, IDC_LIST, &CMyDlg::OnDblclkList),
//   };
//
// A message with no entry gets the framework's default handling.
struct MessageMapEntry {
    enum class Kind { Paint, QueryDragIcon, Clicked, Notify };
    using VoidHandler = void (CDialog::*)();
    using CursorHandler = HCURSOR (CDialog::*)();
    using NotifyHandler = void (CDialog::*)(NMHDR*, LRESULT*);

    Kind kind;
    int nId = 0;
    UINT nCode = 0;
    VoidHandler pfnVoid = nullptr;
    CursorHandler pfnCursor = nullptr;
    NotifyHandler pfnNotify = nullptr;

    template <class D> static MessageMapEntry Paint(void (D::*pfn)()) {
        return {Kind::Paint, 0, 0, static_cast<VoidHandler>(pfn), nullptr, nullptr};
    }
    template <class D> static MessageMapEntry QueryDragIcon(HCURSOR (D::*pfn)()) {
        return {Kind::QueryDragIcon, 0, 0, nullptr, static_cast<CursorHandler>(pfn), nullptr};
    }
    template <class D> static MessageMapEntry Clicked(int nId, void (D::*pfn)()) {
        return {Kind::Clicked, nId, 0, static_cast<VoidHandler>(pfn), nullptr, nullptr};
    }
    template <class D>
    static MessageMapEntry Notify(UINT nCode, int nId, void (D::*pfn)(NMHDR*, LRESULT*)) {
        return {Kind::Notify, nId, nCode, nullptr, nullptr, static_cast<NotifyHandler>(pfn)};
    }
};

// A dialog's controls are made from its template when the dialog is shown,
// and destroyed when DoModal returns (or with the dialog).
//
// Every handler reached through the message map runs guarded: a CException
// or std::bad_alloc that leaves it is shown in the framework's error box
// (AfxMessageBox, captioned with the application's name) and the dialog
// goes on.
//
// The keyboard is a dialog's (see dialog_keys.h): Enter on a push button
// that has the focus presses it, Enter anywhere else ends the dialog through
// OnOK, which reads the form first; Escape ends it through OnCancel, and the
// close box (or Alt+F4) through OnClose, which calls OnCancel. The arrow keys move the focus within
// a group, and an auto radio button reached so checks itself. F1 sends the Help command to the
// application. The window opens at the template's position within the
// screen's work area (see window_place.h).
//
// Its window is the toolkit's (toolkit.h: CDialogWindow), whose events
// reach the dialog through CDialogEvents.
class CDialog : public CWnd, private CDialogEvents {
public:
    explicit CDialog(const DialogTemplate& tmpl, CWnd* pParentWnd = nullptr);
    ~CDialog() override;

    // Shows the dialog and waits until it ends; IDOK or IDCANCEL (the value
    // given to EndDialog), -1 when it could not be shown.
    virtual INT_PTR DoModal();
    // Shows the dialog without waiting (for tests and modeless use); FALSE
    // when it is already shown.
    BOOL Create();
    void EndDialog(int nResult);

    // Reading the form (bSaveAndValidate TRUE) or writing it back.
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

    // The control nID, or null when the dialog has no such control. A
    // control bound by DDX_Control is answered by the bound object.
    CWnd* GetDlgItem(int nID);
    void SetDlgItemText(int nID, const CString& text);
    CString GetDlgItemText(int nID);
    UINT IsDlgButtonChecked(int nIDButton);
    void CheckDlgButton(int nIDButton, UINT nCheck);
    // Checks nIDCheckButton and clears the other buttons of the range.
    void CheckRadioButton(int nIDFirstButton, int nIDLastButton, int nIDCheckButton);

    // The template's pixel layout: dialog units converted with the dialog
    // font's base units.
    int DialogUnitsToPixelsX(int nUnits) const;
    int DialogUnitsToPixelsY(int nUnits) const;

protected:
    virtual BOOL OnInitDialog();
    virtual void DoDataExchange(CDataExchange* pDX);
    virtual void OnOK();
    virtual void OnCancel();
    virtual void OnClose();
    // The default painting: the window's background and its controls.
    void OnPaint();
    virtual std::span<const MessageMapEntry> GetMessageMap() const { return {}; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    friend void DDX_Control(CDataExchange*, int, CListCtrl&);

    // What the user does, as the window reports it; final, so that a
    // derived dialog cannot take one of them over by its name.
    BOOL Created(HWND hWnd, CDialogUnits units) final;
    void Clicked(int nId) final;
    void Notify(int nId, UINT nCode) final;
    BOOL Paint() final;
    void OK() final;
    void Cancel() final;
    void Close() final;
    void Command(UINT nId) final;
    HCURSOR QueryDragIcon() final;
    CWnd* Control(int nId) final { return GetDlgItem(nId); }

    const MessageMapEntry* FindEntry(MessageMapEntry::Kind kind, int nId, UINT nCode) const;
    void DestroyWindow();

    const DialogTemplate& m_template;
    CWnd* m_pParentWnd;
    std::unique_ptr<CDialogWindow> m_pWindow;
    std::map<int, std::unique_ptr<CWnd>> m_mapControls;
    std::map<int, CWnd*> m_mapBound;
    CDialogUnits m_units;
};
