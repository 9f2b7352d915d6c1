// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
#include "app/framework/dialog.h"

#include <chrono>
#include <cstring>
#include <map>
#include <vector>

#include "app/framework/dialog_access.h"
#include "app/framework/dialog_keys.h"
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
    // The keys that the dialog manager would otherwise take: Enter on a
    // push button and the arrows on the controls that leave them to the
    // dialog. Each control of the template (by its index) that needs them
    // is subclassed with this.
    static LRESULT CALLBACK ControlProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam,
                                        UINT_PTR nIndex, DWORD_PTR pDialog);
    // A label the program addresses (a status line) announces its new text
    // to screen readers, paced by the label's CAnnouncePacer; each such
    // label of the template (by its index) is subclassed with this.
    static LRESULT CALLBACK LiveTextProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam,
                                         UINT_PTR nIndex, DWORD_PTR pDialog);
    // The list takes the focus: with rows but none that shows the focus,
    // the first row shows it, unselected.
    static void OnListFocus(CDialog& dlg, int nId);
    // Moves the focus from control nFrom to the next one of its group, as
    // the shared rules say.
    static void MoveInGroup(CDialog& dlg, int nFrom, bool bForward);
    // WM_INITDIALOG: the controls exist; TRUE lets the dialog manager give
    // the focus to the first tab stop.
    static BOOL OnCreated(CDialog& dlg, HWND hDlg);

    std::vector<DWORD> m_arrTemplate;
    HWND m_hDlg = nullptr;
    bool m_bModal = false;
    std::map<int, std::unique_ptr<CListView>> m_mapViews;
    std::map<UINT_PTR, CAnnouncePacer> m_mapPacers;
};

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
        if (pHeader->code == static_cast<UINT>(NM_SETFOCUS)) {
            OnListFocus(*pDlg, static_cast<int>(pHeader->idFrom));
        }
        if (OnRowTipNotify(pHeader, [pDlg](HWND hList) {
                return dynamic_cast<CListCtrl*>(pDlg->GetDlgItem(::GetDlgCtrlID(hList)));
            })) {
            return TRUE;
        }
        const int nId = static_cast<int>(pHeader->idFrom);
        if (auto* pList = dynamic_cast<CListCtrl*>(pDlg->GetDlgItem(nId))) {
            std::intptr_t result = 0;
            if (pHeader->code != static_cast<UINT>(NM_DBLCLK) &&
                OnListNotify(*pList, pHeader, result)) {
                ::SetWindowLongPtrW(hDlg, DWLP_MSGRESULT, result);
                return TRUE;
            }
        }
        if (pHeader->code == static_cast<UINT>(NM_DBLCLK)) {
            pDlg->DispatchNotify(nId, pHeader->code);
            ::SetWindowLongPtrW(hDlg, DWLP_MSGRESULT, 0);
            return TRUE;
        }
        return FALSE;
    }
    case WM_CLOSE:
        // The close box and Alt+F4, which the dialog manager would turn into
        // IDCANCEL, as Escape.
        pDlg->DispatchClose();
        return TRUE;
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

namespace {

// -1 for Up and Left, 1 for Down and Right, 0 for any other key.
int ArrowDirection(WPARAM vk) {
    switch (vk) {
    case VK_UP:
    case VK_LEFT:
        return -1;
    case VK_DOWN:
    case VK_RIGHT:
        return 1;
    default:
        return 0;
    }
}

// Whether the dialog's subclass takes a control's keys: push buttons take
// Enter, and the kinds that do not move a caret of their own take the arrows.
bool TakesKeys(const DialogItemTemplate& item) {
    return item.kind != ControlKind::Label &&
           (item.kind == ControlKind::PushButton || !KeepsArrowKeys(item.kind));
}

} // namespace

LRESULT CALLBACK CDialogWindow::ControlProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam,
                                            UINT_PTR nIndex, DWORD_PTR pDialog) {
    CDialog& dlg = *reinterpret_cast<CDialog*>(pDialog);
    const DialogItemTemplate& item = dlg.m_template.items[nIndex];
    const bool bPushButton = item.kind == ControlKind::PushButton;
    const bool bArrows = !KeepsArrowKeys(item.kind);
    switch (message) {
    case WM_GETDLGCODE: {
        LRESULT code = ::DefSubclassProc(hWnd, message, wParam, lParam);
        if (bPushButton && ::GetFocus() != hWnd && (code & DLGC_DEFPUSHBUTTON) != 0) {
            // Only the focused button is the default one: the dialog manager
            // looks for a default button by this answer when Enter comes
            // from elsewhere, and must find none.
            code = (code & ~DLGC_DEFPUSHBUTTON) | DLGC_UNDEFPUSHBUTTON;
        }
        const auto* pMsg = reinterpret_cast<const MSG*>(lParam);
        // Alt with a key arrives as WM_SYSKEYDOWN, which stays the dialog
        // manager's (mnemonics).
        if (pMsg != nullptr && pMsg->message == WM_KEYDOWN) {
            if (bArrows && ArrowDirection(pMsg->wParam) != 0) {
                code |= DLGC_WANTARROWS;
            }
            if (bPushButton && pMsg->wParam == VK_RETURN) {
                // However the button got the focus (Tab, a click, its
                // mnemonic), Enter presses it: the dialog manager would
                // press its default button instead, which a click does not
                // make of a button.
                code |= DLGC_WANTMESSAGE;
            }
        }
        return code;
    }
    case WM_KEYDOWN:
        if (const int nDirection = bArrows ? ArrowDirection(wParam) : 0; nDirection != 0) {
            MoveInGroup(dlg, static_cast<int>(nIndex), nDirection > 0);
            return 0;
        }
        if (bPushButton && wParam == VK_RETURN) {
            ::SendMessageW(::GetParent(hWnd), WM_COMMAND,
                           MAKEWPARAM(static_cast<WORD>(item.nId), BN_CLICKED),
                           reinterpret_cast<LPARAM>(hWnd));
            return 0;
        }
        break;
    case WM_CHAR:
        if (bPushButton && wParam == u'\r') {
            return 0;
        }
        break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        if (bPushButton) {
            // The focused push button is the one Enter presses, so it looks
            // it, and no other: the template names no default button, and
            // a button keeps none of it once the focus has gone.
            const LRESULT result = ::DefSubclassProc(hWnd, message, wParam, lParam);
            ::SendMessageW(hWnd, BM_SETSTYLE,
                           message == WM_SETFOCUS ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
            return result;
        }
        break;
    case WM_NCDESTROY:
        ::RemoveWindowSubclass(hWnd, &CDialogWindow::ControlProc, nIndex);
        break;
    default:
        break;
    }
    return ::DefSubclassProc(hWnd, message, wParam, lParam);
}

LRESULT CALLBACK CDialogWindow::LiveTextProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam,
                                             UINT_PTR nIndex, DWORD_PTR pDialog) {
    // Any id of the dialog's own would do: the timer is the label's.
    constexpr UINT_PTR kAnnounceTimer = 1;
    const auto announce = [hWnd] {
        ::NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, hWnd, OBJID_CLIENT, CHILDID_SELF);
    };
    CDialog& dlg = *reinterpret_cast<CDialog*>(pDialog);
    switch (message) {
    case WM_SETTEXT: {
        const LRESULT result = ::DefSubclassProc(hWnd, message, wParam, lParam);
        CAnnouncePacer& pacer = dlg.m_pWindow->m_mapPacers[nIndex];
        const auto tNow = CAnnouncePacer::Clock::now();
        switch (pacer.Changed(tNow)) {
        case CAnnouncePacer::Next::AnnounceNow:
            announce();
            break;
        case CAnnouncePacer::Next::StartTimer: {
            const auto due = std::chrono::ceil<std::chrono::milliseconds>(pacer.DueIn(tNow));
            ::SetTimer(hWnd, kAnnounceTimer, static_cast<UINT>(due.count()), nullptr);
            break;
        }
        case CAnnouncePacer::Next::Wait:
            break;
        }
        return result;
    }
    case WM_TIMER:
        if (wParam == kAnnounceTimer) {
            ::KillTimer(hWnd, kAnnounceTimer);
            dlg.m_pWindow->m_mapPacers[nIndex].TimerFired(CAnnouncePacer::Clock::now());
            announce();
            return 0;
        }
        break;
    case WM_NCDESTROY:
        ::RemoveWindowSubclass(hWnd, &CDialogWindow::LiveTextProc, nIndex);
        break;
    default:
        break;
    }
    return ::DefSubclassProc(hWnd, message, wParam, lParam);
}

void CDialogWindow::OnListFocus(CDialog& dlg, int nId) {
    const auto it = dlg.m_pWindow->m_mapViews.find(nId);
    if (it == dlg.m_pWindow->m_mapViews.end()) {
        return;
    }
    const CListView& view = *it->second;
    if (view.GetFocusedItem() < 0 && view.GetItemCount() > 0) {
        view.FocusItem(0);
    }
}

void CDialogWindow::MoveInGroup(CDialog& dlg, int nFrom, bool bForward) {
    const HWND hDlg = dlg.m_pWindow->m_hDlg;
    const auto& items = dlg.m_template.items;
    const auto control = [&](int i) { return ::GetDlgItem(hDlg, items[i].nId); };
    const int nTo = NextInGroup(items, nFrom, bForward, [&](int i) {
        const HWND hControl = control(i);
        return hControl != nullptr && ::IsWindowVisible(hControl) && ::IsWindowEnabled(hControl);
    });
    if (nTo == nFrom) {
        return;
    }
    const HWND hTo = control(nTo);
    // As from Tab: an edit field reached this way has its text selected,
    // and a push button becomes the one Enter presses.
    ::SendMessageW(hDlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(hTo), TRUE);
    if (ChecksItselfOnFocus(items[nTo]) &&
        CButtonControl(hTo).GetCheck() != static_cast<UINT>(BST_CHECKED)) {
        CButtonControl(hTo).Click();
    }
}

void CDialogWindowDeleter::operator()(CDialogWindow* pWindow) const {
    delete pWindow;
}

CListView* CDialog::ListViewOf(int nIDC) {
    if (m_pWindow == nullptr) {
        return nullptr;
    }
    const auto it = m_pWindow->m_mapViews.find(nIDC);
    return it == m_pWindow->m_mapViews.end() ? nullptr : it->second.get();
}

void CDialog::OnPaint() {
    // Validates the window; the dialog manager has erased it, and the
    // controls paint themselves.
    CPaintDC dc(this);
}

void CDialog::BuildWindow() {
    m_pWindow.reset(new CDialogWindow(m_template));
}

BOOL CDialogWindow::OnCreated(CDialog& dlg, HWND hDlg) {
    dlg.m_pWindow->m_hDlg = hDlg;
    dlg.Attach(hDlg);

    RECT units{0, 0, 4, 8};
    ::MapDialogRect(hDlg, &units);
    dlg.m_nBaseUnitX = units.right;
    dlg.m_nBaseUnitY = units.bottom;

    const auto& items = dlg.m_template.items;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const DialogItemTemplate& item = items[i];
        if (item.nId == IDC_STATIC) {
            continue;
        }
        const HWND hControl = ::GetDlgItem(hDlg, item.nId);
        if (TakesKeys(item)) {
            ::SetWindowSubclass(hControl, &CDialogWindow::ControlProc, i,
                                reinterpret_cast<DWORD_PTR>(&dlg));
        }
        if (item.kind == ControlKind::Label) {
            ::SetWindowSubclass(hControl, &CDialogWindow::LiveTextProc, i,
                                reinterpret_cast<DWORD_PTR>(&dlg));
        }
        // The system draws the template's first push button as the default
        // one; a template that names none has none.
        if (item.kind == ControlKind::PushButton && (item.dwStyle & BS_DEFPUSHBUTTON) == 0) {
            ::SendMessageW(hControl, BM_SETSTYLE, BS_PUSHBUTTON, FALSE);
        }
        auto pWnd = std::make_unique<CWnd>();
        pWnd->Attach(hControl);
        dlg.m_mapControls[item.nId] = std::move(pWnd);
        if (item.kind == ControlKind::ListView) {
            dlg.m_pWindow->m_mapViews[item.nId] = std::make_unique<CListView>(hControl);
            AttachRowTip(hDlg, hControl);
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
