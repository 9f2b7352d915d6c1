// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
#include <cmath>

#include "app/framework/dialog.h"
#include "app/framework/list_ctrl.h"
#include "app/framework/win_app.h"

namespace {

// Multiplies as double, so the product cannot overflow an int, and rounds to the nearest whole
// number with halves away from zero: 110 units at base 7 give 770 / 4 = 192.5, so 193.
int MulDiv(int nNumber, int nNumerator, int nDenominator) {
    return static_cast<int>(std::lround(static_cast<double>(nNumber) * nNumerator / nDenominator));
}

} // namespace

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value) {
    if (pDX->m_bSaveAndValidate) {
        // A control the dialog lacks reads as an empty string, so value is then cleared, not kept.
        value = pDX->m_pDlgWnd->GetDlgItemText(nIDC);
    } else {
        pDX->m_pDlgWnd->SetDlgItemText(nIDC, value);
    }
}

void DDX_Control(CDataExchange* pDX, int nIDC, CListCtrl& control) {
    CDialog* pDlg = pDX->m_pDlgWnd;
    if (pDlg->m_mapBound.contains(nIDC)) {
        return;
    }
    CListView* pView = pDlg->m_pWindow ? pDlg->m_pWindow->ListViewOf(nIDC) : nullptr;
    // With no window yet, or no such list in it, nothing is recorded, so a later exchange tries
    // again.
    if (pView == nullptr) {
        return;
    }
    control.AttachView(pView);
    // From here on GetDlgItem answers with control itself. The map does not own it.
    pDlg->m_mapBound[nIDC] = &control;
}

int CDialogUnits::X(int nUnits) const {
    return MulDiv(nUnits, nBaseX, 4);
}
int CDialogUnits::Y(int nUnits) const {
    return MulDiv(nUnits, nBaseY, 8);
}

CDialog::CDialog(const DialogTemplate& tmpl, CWnd* pParentWnd)
    : m_template(tmpl), m_pParentWnd(pParentWnd) {}

CDialog::~CDialog() {
    // The controls bound by DDX_Control are mostly the derived dialog's
    // members, destroyed by now, so they are not told the view goes.
    m_mapBound.clear();
    DestroyWindow();
}

int CDialog::DialogUnitsToPixelsX(int nUnits) const {
    return m_units.X(nUnits);
}
int CDialog::DialogUnitsToPixelsY(int nUnits) const {
    return m_units.Y(nUnits);
}

BOOL CDialog::Create() {
    if (m_pWindow) {
        return FALSE;
    }
    // Stored before Show runs, because Created, which the window calls back, reaches the controls
    // through m_pWindow.
    m_pWindow = MakeDialogWindow(*this, m_template);
    if (!m_pWindow->Show(m_pParentWnd ? m_pParentWnd->GetSafeHwnd() : nullptr)) {
        DestroyWindow();
        return FALSE;
    }
    return TRUE;
}

INT_PTR CDialog::DoModal() {
    if (m_pWindow) {
        return -1;
    }
    m_pWindow = MakeDialogWindow(*this, m_template);
    const INT_PTR nResult =
        m_pWindow->RunModal(m_pParentWnd ? m_pParentWnd->GetSafeHwnd() : nullptr);
    // The controls are gone after this, so whatever the caller wants from the form must have been
    // read into fields before, as OnOK does.
    DestroyWindow();
    return nResult;
}

// Destroys nothing, since OnOK and OnCancel call it while an event of the window is still being
// handled. DoModal tears down once RunModal has returned; a dialog shown by Create keeps m_pWindow
// until its destructor.
void CDialog::EndDialog(int nResult) {
    if (m_pWindow) {
        m_pWindow->End(nResult);
    }
}

void CDialog::DestroyWindow() {
    // Bound lists can outlive the window, so each lets go of its view while that view still
    // exists; the window itself goes last.
    for (auto& [nId, pWnd] : m_mapBound) {
        if (auto* pList = dynamic_cast<CListCtrl*>(pWnd)) {
            pList->AttachView(nullptr);
        }
    }
    m_mapBound.clear();
    m_mapControls.clear();
    Attach(nullptr);
    m_pWindow.reset();
}

BOOL CDialog::Created(HWND hWnd, CDialogUnits units) {
    Attach(hWnd);
    m_units = units;
    for (const DialogItemTemplate& item : m_template.items) {
        // Many controls may share IDC_STATIC, and the map holds one control per ID, so these get
        // no CWnd.
        if (item.nId == IDC_STATIC) {
            continue;
        }
        auto pWnd = std::make_unique<CWnd>();
        pWnd->Attach(m_pWindow->ControlOf(item.nId));
        m_mapControls[item.nId] = std::move(pWnd);
    }
    // Stays TRUE when an exception leaves OnInitDialog. The units and the control map are filled
    // by now, because the default OnInitDialog writes the fields to the controls.
    BOOL bFocusFirst = TRUE;
    CallReportingErrors([&] { bFocusFirst = OnInitDialog(); });
    return bFocusFirst;
}

void CDialog::OnPaint() {
    if (m_pWindow) {
        m_pWindow->PaintDefault();
    }
}

BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::DoDataExchange(CDataExchange* /*pDX*/) {}

BOOL CDialog::UpdateData(BOOL bSaveAndValidate) {
    CDataExchange dx(this, bSaveAndValidate);
    DoDataExchange(&dx);
    return TRUE;
}

void CDialog::OnOK() {
    if (!UpdateData(TRUE)) {
        return;
    }
    // An exception from DoDataExchange leaves OnOK before this line, so the dialog stays open.
    EndDialog(IDOK);
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

void CDialog::OnClose() {
    OnCancel();
}

CWnd* CDialog::GetDlgItem(int nID) {
    if (const auto bound = m_mapBound.find(nID); bound != m_mapBound.end()) {
        return bound->second;
    }
    const auto it = m_mapControls.find(nID);
    return it == m_mapControls.end() ? nullptr : it->second.get();
}

void CDialog::SetDlgItemText(int nID, const CString& text) {
    if (CWnd* pWnd = GetDlgItem(nID)) {
        pWnd->SetWindowText(text);
    }
}

CString CDialog::GetDlgItemText(int nID) {
    CWnd* pWnd = GetDlgItem(nID);
    return pWnd ? pWnd->GetWindowText() : CString();
}

UINT CDialog::IsDlgButtonChecked(int nIDButton) {
    return m_pWindow ? m_pWindow->GetCheck(nIDButton) : BST_UNCHECKED;
}

void CDialog::CheckDlgButton(int nIDButton, UINT nCheck) {
    if (m_pWindow) {
        m_pWindow->SetCheck(nIDButton, nCheck);
    }
}

// Walks every number between the two IDs, so a group's buttons need consecutive ones: for 101 to
// 103 with 102 chosen, it clears 101 and 103, then checks 102. The chosen button is checked even
// when it lies outside the range.
void CDialog::CheckRadioButton(int nIDFirstButton, int nIDLastButton, int nIDCheckButton) {
    for (int nId = nIDFirstButton; nId <= nIDLastButton; ++nId) {
        if (nId != nIDCheckButton) {
            CheckDlgButton(nId, BST_UNCHECKED);
        }
    }
    CheckDlgButton(nIDCheckButton, BST_CHECKED);
}

// The first match wins, and only the table of the most derived GetMessageMap is searched. The
// result points into that table, so it must outlive the call, as a static array does. Kinds
// without an ID or code hold 0 there, and callers pass 0 to match.
const MessageMapEntry* CDialog::FindEntry(MessageMapEntry::Kind kind, int nId, UINT nCode) const {
    for (const MessageMapEntry& entry : GetMessageMap()) {
        if (entry.kind == kind && entry.nId == nId && entry.nCode == nCode) {
            return &entry;
        }
    }
    return nullptr;
}

void CDialog::Clicked(int nId) {
    if (const MessageMapEntry* pEntry = FindEntry(MessageMapEntry::Kind::Clicked, nId, 0)) {
        CallReportingErrors([&] { (this->*pEntry->pfnVoid)(); });
    }
}

void CDialog::Notify(int nId, UINT nCode) {
    const MessageMapEntry* pEntry = FindEntry(MessageMapEntry::Kind::Notify, nId, nCode);
    if (pEntry == nullptr) {
        return;
    }
    // A list bound by DDX_Control arrives as the bound object, so a handler may use hwndFrom as
    // that list.
    NMHDR header{GetDlgItem(nId), static_cast<UINT>(nId), nCode};
    LRESULT result = 0;
    CallReportingErrors([&] { (this->*pEntry->pfnNotify)(&header, &result); });
}

BOOL CDialog::Paint() {
    const MessageMapEntry* pEntry = FindEntry(MessageMapEntry::Kind::Paint, 0, 0);
    if (pEntry == nullptr) {
        return FALSE;
    }
    CallReportingErrors([&] { (this->*pEntry->pfnVoid)(); });
    // TRUE even when the handler failed: an entry was found, so the painting counts as answered.
    return TRUE;
}

void CDialog::OK() {
    CallReportingErrors([&] { OnOK(); });
}

void CDialog::Cancel() {
    CallReportingErrors([&] { OnCancel(); });
}

void CDialog::Close() {
    CallReportingErrors([&] { OnClose(); });
}

void CDialog::Command(UINT nId) {
    if (CWinApp* pApp = AfxGetApp()) {
        CallReportingErrors([&] { pApp->OnCmdMsg(nId); });
    }
}

HCURSOR CDialog::QueryDragIcon() {
    const MessageMapEntry* pEntry = FindEntry(MessageMapEntry::Kind::QueryDragIcon, 0, 0);
    HCURSOR hCursor = nullptr;
    if (pEntry) {
        CallReportingErrors([&] { hCursor = (this->*pEntry->pfnCursor)(); });
    }
    return hCursor;
}

LRESULT CDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // A sent message takes the same path through the message map as the window's own query.
    if (message == WM_QUERYDRAGICON) {
        return reinterpret_cast<LRESULT>(QueryDragIcon());
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
