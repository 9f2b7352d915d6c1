// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
#include "app/framework/dialog.h"

#include <cstring>
#include <map>
#include <vector>

#include "app/framework/display_text.h"
#include "app/framework/win32/controls.h"
#include "app/framework/win32/list_model.h"
#include "app/framework/win_app.h"

namespace {

// Builds the in-memory extended template (DLGTEMPLATEEX and its
// DLGITEMTEMPLATEEX items, which have no structs in the system headers)
// that DialogBoxIndirectParamW and CreateDialogIndirectParamW read.
class CTemplateWriter {
public:
    void Word(WORD value) { Bytes(&value, sizeof(value)); }
    void Dword(DWORD value) {
        const std::uint32_t bits = value;
        Bytes(&bits, sizeof(bits));
    }
    void Short(int value) { Word(static_cast<WORD>(static_cast<short>(value))); }
    void Text(const char16_t* pszText) {
        const std::size_t nUnits = pszText ? std::char_traits<char16_t>::length(pszText) : 0;
        Bytes(pszText, nUnits * sizeof(char16_t));
        Word(0);
    }
    void AlignToDword() {
        while (m_arrBytes.size() % 4 != 0) {
            m_arrBytes.push_back(0);
        }
    }
    // DWORD-aligned storage, as the dialog manager requires.
    std::vector<DWORD> Finish() const {
        std::vector<DWORD> words((m_arrBytes.size() + 3) / 4, 0);
        std::memcpy(words.data(), m_arrBytes.data(), m_arrBytes.size());
        return words;
    }

private:
    void Bytes(const void* p, std::size_t n) {
        const auto* pBytes = static_cast<const unsigned char*>(p);
        m_arrBytes.insert(m_arrBytes.end(), pBytes, pBytes + n);
    }
    std::vector<unsigned char> m_arrBytes;
};

// The predefined classes by their atoms, the list view by name.
void WriteClass(CTemplateWriter& writer, ControlKind kind) {
    switch (kind) {
    case ControlKind::CheckBox:
    case ControlKind::RadioButton:
    case ControlKind::PushButton:
        writer.Word(0xFFFF);
        writer.Word(0x0080);
        return;
    case ControlKind::Edit:
        writer.Word(0xFFFF);
        writer.Word(0x0081);
        return;
    case ControlKind::Label:
        writer.Word(0xFFFF);
        writer.Word(0x0082);
        return;
    case ControlKind::ListView:
        writer.Text(Utf16(WC_LISTVIEWW));
        return;
    }
}

DWORD ControlStyle(const DialogItemTemplate& item) {
    // The list's rows live in the framework; the control asks for them.
    return item.kind == ControlKind::ListView ? item.dwStyle | LVS_OWNERDATA : item.dwStyle;
}

std::vector<DWORD> BuildTemplate(const DialogTemplate& tmpl) {
    CTemplateWriter writer;
    writer.Word(1);      // dlgVer
    writer.Word(0xFFFF); // signature: the extended form
    writer.Dword(0);     // helpID
    writer.Dword(tmpl.dwExStyle);
    writer.Dword(tmpl.dwStyle);
    writer.Word(static_cast<WORD>(tmpl.items.size()));
    writer.Short(tmpl.x);
    writer.Short(tmpl.y);
    writer.Short(tmpl.cx);
    writer.Short(tmpl.cy);
    writer.Word(0); // no menu
    writer.Word(0); // the dialog class
    writer.Text(tmpl.pszCaption);
    if ((tmpl.dwStyle & DS_SETFONT) != 0) {
        writer.Word(static_cast<WORD>(tmpl.nPointSize));
        writer.Word(FW_NORMAL);
        writer.Word(MAKEWORD(FALSE, DEFAULT_CHARSET)); // italic, charset
        writer.Text(tmpl.pszFont);
    }
    for (const DialogItemTemplate& item : tmpl.items) {
        writer.AlignToDword();
        writer.Dword(0); // helpID
        writer.Dword(item.dwExStyle);
        writer.Dword(ControlStyle(item));
        writer.Short(item.x);
        writer.Short(item.y);
        writer.Short(item.cx);
        writer.Short(item.cy);
        writer.Dword(static_cast<DWORD>(item.nId));
        WriteClass(writer, item.kind);
        writer.Text(item.pszText);
        writer.Word(0); // no creation data
    }
    return writer.Finish();
}

} // namespace

// The Win32 side of a CDialog: the template the dialog manager reads, the
// dialog's handle, and the list views' wrappers.
class CDialogWindow {
public:
    explicit CDialogWindow(const DialogTemplate& tmpl) : m_arrTemplate(BuildTemplate(tmpl)) {}

    const DLGTEMPLATE* Template() const {
        return reinterpret_cast<const DLGTEMPLATE*>(m_arrTemplate.data());
    }

    static INT_PTR CALLBACK DialogProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);
    // WM_INITDIALOG: the controls exist; TRUE lets the dialog manager give
    // the focus to the first tab stop.
    static BOOL OnCreated(CDialog& dlg, HWND hDlg);

    std::vector<DWORD> m_arrTemplate;
    HWND m_hDlg = nullptr;
    bool m_bModal = false;
    std::map<int, std::unique_ptr<CListView>> m_mapViews;
};

namespace {

void CopyText(const std::u16string& text, wchar_t* pszBuffer, int cchBuffer) {
    if (pszBuffer == nullptr || cchBuffer <= 0) {
        return;
    }
    const std::size_t nUnits = std::min(text.size(), static_cast<std::size_t>(cchBuffer - 1));
    std::memcpy(pszBuffer, text.data(), nUnits * sizeof(char16_t));
    pszBuffer[nUnits] = L'\0';
}

} // namespace

INT_PTR CALLBACK CDialogWindow::DialogProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        auto* pDlg = reinterpret_cast<CDialog*>(lParam);
        ::SetWindowLongPtrW(hDlg, DWLP_USER, lParam);
        return OnCreated(*pDlg, hDlg);
    }
    auto* pDlg = reinterpret_cast<CDialog*>(::GetWindowLongPtrW(hDlg, DWLP_USER));
    if (pDlg == nullptr) {
        return FALSE;
    }
    switch (message) {
    case WM_COMMAND: {
        const int nId = LOWORD(wParam);
        if (HIWORD(wParam) != BN_CLICKED) {
            return FALSE;
        }
        if (nId == IDOK) {
            pDlg->DispatchOK();
        } else if (nId == IDCANCEL) {
            pDlg->DispatchCancel();
        } else {
            pDlg->DispatchClicked(nId);
        }
        return TRUE;
    }
    case WM_NOTIFY: {
        const auto* pHeader = reinterpret_cast<const tagNMHDR*>(lParam);
        const int nId = static_cast<int>(pHeader->idFrom);
        if (pHeader->code == LVN_GETDISPINFOW) {
            auto* pInfo = reinterpret_cast<NMLVDISPINFOW*>(lParam);
            auto* pList = dynamic_cast<CListCtrl*>(pDlg->GetDlgItem(nId));
            if (pList && (pInfo->item.mask & LVIF_TEXT) != 0) {
                const CString text = pList->GetItemText(pInfo->item.iItem, pInfo->item.iSubItem);
                // What is painted shows every character; the row keeps its text.
                CopyText(NeedsSafeDisplay(text.Std()) ? SafeDisplayText(text.Std()) : text.Std(),
                         pInfo->item.pszText, pInfo->item.cchTextMax);
            }
            return TRUE;
        }
        if (pHeader->code == static_cast<UINT>(NM_DBLCLK)) {
            pDlg->DispatchNotify(nId, pHeader->code);
            ::SetWindowLongPtrW(hDlg, DWLP_MSGRESULT, 0);
            return TRUE;
        }
        return FALSE;
    }
    case WM_PAINT:
        return pDlg->DispatchPaint();
    case WM_QUERYDRAGICON:
        return static_cast<INT_PTR>(pDlg->WindowProc(message, wParam, lParam));
    case WM_HELP:
        pDlg->DispatchCommand(ID_HELP);
        return TRUE;
    case kSyncListMessage:
        if (auto* pList = dynamic_cast<CListCtrl*>(pDlg->GetDlgItem(static_cast<int>(wParam)))) {
            // Any message through the list brings its control up to date.
            pList->SendMessage(WM_NULL);
        }
        return TRUE;
    default:
        return FALSE;
    }
}

void DDX_Control(CDataExchange* pDX, int nIDC, CListCtrl& control) {
    CDialog* pDlg = pDX->m_pDlgWnd;
    if (pDlg->m_mapBound.contains(nIDC) || pDlg->m_pWindow == nullptr) {
        return;
    }
    const auto it = pDlg->m_pWindow->m_mapViews.find(nIDC);
    if (it == pDlg->m_pWindow->m_mapViews.end()) {
        return;
    }
    control.AttachView(it->second.get());
    pDlg->m_mapBound[nIDC] = &control;
}

CDialog::CDialog(const DialogTemplate& tmpl, CWnd* pParentWnd)
    : m_template(tmpl), m_pParentWnd(pParentWnd) {}

void CDialog::OnPaint() {
    // Validates the window; the dialog manager has erased it, and the
    // controls paint themselves.
    CPaintDC dc(this);
}

CDialog::~CDialog() {
    DestroyWindow();
}

void CDialog::BuildWindow() {
    m_pWindow = std::make_unique<CDialogWindow>(m_template);
}

BOOL CDialogWindow::OnCreated(CDialog& dlg, HWND hDlg) {
    dlg.m_pWindow->m_hDlg = hDlg;
    dlg.Attach(hDlg);

    RECT units{0, 0, 4, 8};
    ::MapDialogRect(hDlg, &units);
    dlg.m_nBaseUnitX = units.right;
    dlg.m_nBaseUnitY = units.bottom;

    for (const DialogItemTemplate& item : dlg.m_template.items) {
        if (item.nId == IDC_STATIC) {
            continue;
        }
        const HWND hControl = ::GetDlgItem(hDlg, item.nId);
        auto pWnd = std::make_unique<CWnd>();
        pWnd->Attach(hControl);
        dlg.m_mapControls[item.nId] = std::move(pWnd);
        if (item.kind == ControlKind::ListView) {
            dlg.m_pWindow->m_mapViews[item.nId] = std::make_unique<CListView>(hControl);
        }
    }

    BOOL bFocusFirst = TRUE;
    CallReportingErrors([&] { bFocusFirst = dlg.OnInitDialog(); });
    return bFocusFirst;
}

void CDialog::DestroyWindow() {
    for (auto& [nId, pWnd] : m_mapBound) {
        if (auto* pList = dynamic_cast<CListCtrl*>(pWnd)) {
            pList->AttachView(nullptr);
        }
    }
    m_mapBound.clear();
    m_mapControls.clear();
    Attach(nullptr);
    if (m_pWindow && m_pWindow->m_hDlg && !m_pWindow->m_bModal) {
        ::DestroyWindow(m_pWindow->m_hDlg);
    }
    m_pWindow.reset();
}

BOOL CDialog::Create() {
    if (m_pWindow) {
        return FALSE;
    }
    BuildWindow();
    const HWND hParent = m_pParentWnd ? m_pParentWnd->GetSafeHwnd() : nullptr;
    const HWND hDlg =
        ::CreateDialogIndirectParamW(::GetModuleHandleW(nullptr), m_pWindow->Template(), hParent,
                                     &CDialogWindow::DialogProc, reinterpret_cast<LPARAM>(this));
    if (hDlg == nullptr) {
        DestroyWindow();
        return FALSE;
    }
    return TRUE;
}

INT_PTR CDialog::DoModal() {
    if (m_pWindow) {
        return -1;
    }
    BuildWindow();
    m_pWindow->m_bModal = true;
    const HWND hParent = m_pParentWnd ? m_pParentWnd->GetSafeHwnd() : nullptr;
    const INT_PTR nResult =
        ::DialogBoxIndirectParamW(::GetModuleHandleW(nullptr), m_pWindow->Template(), hParent,
                                  &CDialogWindow::DialogProc, reinterpret_cast<LPARAM>(this));
    DestroyWindow();
    return nResult;
}

void CDialog::EndDialog(int nResult) {
    if (m_pWindow == nullptr || m_pWindow->m_hDlg == nullptr) {
        return;
    }
    if (m_pWindow->m_bModal) {
        ::EndDialog(m_pWindow->m_hDlg, nResult);
    } else {
        // A modeless dialog ends hidden, until its object goes.
        ::ShowWindow(m_pWindow->m_hDlg, SW_HIDE);
    }
}

UINT CDialog::IsDlgButtonChecked(int nIDButton) {
    CWnd* pWnd = GetDlgItem(nIDButton);
    return pWnd && CButtonControl(pWnd->GetSafeHwnd()).GetCheck() == BST_CHECKED ? BST_CHECKED
                                                                                 : BST_UNCHECKED;
}

void CDialog::CheckDlgButton(int nIDButton, UINT nCheck) {
    if (CWnd* pWnd = GetDlgItem(nIDButton)) {
        CButtonControl(pWnd->GetSafeHwnd()).SetCheck(nCheck);
    }
}
