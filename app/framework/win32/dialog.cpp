// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
#include <chrono>
#include <cstring>
#include <map>
#include <vector>

#include "app/framework/dialog_access.h"
#include "app/framework/dialog_keys.h"
#include "app/framework/display_text.h"
#include "app/framework/toolkit.h"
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

// The Win32 side of a CDialog: the template the dialog manager reads, the
// dialog's handle, and the list views' wrappers. The dialog's window data
// (DWLP_USER) and its controls' subclasses point to it.
class CWin32DialogWindow : public CDialogWindow {
public:
    CWin32DialogWindow(CDialogEvents& events, const DialogTemplate& tmpl)
        : m_events(events), m_template(tmpl), m_arrTemplate(BuildTemplate(tmpl)) {}
    ~CWin32DialogWindow() override {
        if (m_hDlg && !m_bModal) {
            ::DestroyWindow(m_hDlg);
        }
    }

    BOOL Show(HWND hParent) override {
        return ::CreateDialogIndirectParamW(::GetModuleHandleW(nullptr), Template(), hParent,
                                            &DialogProc, reinterpret_cast<LPARAM>(this)) != nullptr;
    }
    INT_PTR RunModal(HWND hParent) override {
        m_bModal = true;
        return ::DialogBoxIndirectParamW(::GetModuleHandleW(nullptr), Template(), hParent,
                                         &DialogProc, reinterpret_cast<LPARAM>(this));
    }
    void End(int nResult) override {
        if (m_hDlg == nullptr) {
            return;
        }
        if (m_bModal) {
            ::EndDialog(m_hDlg, nResult);
        } else {
            // A modeless dialog ends hidden, until its object goes.
            ::ShowWindow(m_hDlg, SW_HIDE);
        }
    }
    HWND ControlOf(int nId) const override {
        return m_hDlg && nId != IDC_STATIC ? ::GetDlgItem(m_hDlg, nId) : nullptr;
    }
    CListView* ListViewOf(int nId) const override {
        const auto it = m_mapViews.find(nId);
        return it == m_mapViews.end() ? nullptr : it->second.get();
    }
    UINT GetCheck(int nId) const override {
        const HWND hButton = ControlOf(nId);
        return hButton && CButtonControl(hButton).GetCheck() == BST_CHECKED ? BST_CHECKED
                                                                            : BST_UNCHECKED;
    }
    void SetCheck(int nId, UINT nCheck) override {
        if (const HWND hButton = ControlOf(nId)) {
            CButtonControl(hButton).SetCheck(nCheck);
        }
    }
    void PaintDefault() override {
        // Validates the window; the dialog manager has erased it, and the
        // controls paint themselves.
        PAINTSTRUCT paint;
        ::BeginPaint(m_hDlg, &paint);
        ::EndPaint(m_hDlg, &paint);
    }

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
    void OnListFocus(int nId);
    // Moves the focus from control nFrom to the next one of its group, as
    // the shared rules say.
    void MoveInGroup(int nFrom, bool bForward);
    // WM_INITDIALOG: the controls exist; TRUE lets the dialog manager give
    // the focus to the first tab stop.
    BOOL OnCreated(HWND hDlg);

    CDialogEvents& m_events;
    const DialogTemplate& m_template;
    std::vector<DWORD> m_arrTemplate;
    HWND m_hDlg = nullptr;
    bool m_bModal = false;
    std::map<int, std::unique_ptr<CListView>> m_mapViews;
    std::map<UINT_PTR, CAnnouncePacer> m_mapPacers;
};

INT_PTR CALLBACK CWin32DialogWindow::DialogProc(HWND hDlg, UINT message, WPARAM wParam,
                                                LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        ::SetWindowLongPtrW(hDlg, DWLP_USER, lParam);
        return reinterpret_cast<CWin32DialogWindow*>(lParam)->OnCreated(hDlg);
    }
    auto* pWindow = reinterpret_cast<CWin32DialogWindow*>(::GetWindowLongPtrW(hDlg, DWLP_USER));
    if (pWindow == nullptr) {
        return FALSE;
    }
    CDialogEvents* pDlg = &pWindow->m_events;
    switch (message) {
    case WM_COMMAND: {
        const int nId = LOWORD(wParam);
        if (HIWORD(wParam) != BN_CLICKED) {
            return FALSE;
        }
        if (nId == IDOK) {
            pDlg->OK();
        } else if (nId == IDCANCEL) {
            pDlg->Cancel();
        } else {
            pDlg->Clicked(nId);
        }
        return TRUE;
    }
    case WM_NOTIFY: {
        const auto* pHeader = reinterpret_cast<const tagNMHDR*>(lParam);
        if (pHeader->code == static_cast<UINT>(NM_SETFOCUS)) {
            pWindow->OnListFocus(static_cast<int>(pHeader->idFrom));
        }
        if (OnRowTipNotify(pHeader, [pDlg](HWND hList) {
                return dynamic_cast<CListCtrl*>(pDlg->Control(::GetDlgCtrlID(hList)));
            })) {
            return TRUE;
        }
        const int nId = static_cast<int>(pHeader->idFrom);
        if (auto* pList = dynamic_cast<CListCtrl*>(pDlg->Control(nId))) {
            std::intptr_t result = 0;
            if (pHeader->code != static_cast<UINT>(NM_DBLCLK) &&
                OnListNotify(*pList, pHeader, result)) {
                ::SetWindowLongPtrW(hDlg, DWLP_MSGRESULT, result);
                return TRUE;
            }
        }
        if (pHeader->code == static_cast<UINT>(NM_DBLCLK)) {
            pDlg->Notify(nId, pHeader->code);
            ::SetWindowLongPtrW(hDlg, DWLP_MSGRESULT, 0);
            return TRUE;
        }
        return FALSE;
    }
    case WM_CLOSE:
        // The close box and Alt+F4, which the dialog manager would turn into
        // IDCANCEL, as Escape.
        pDlg->Close();
        return TRUE;
    case WM_PAINT:
        return pDlg->Paint();
    case WM_QUERYDRAGICON:
        return reinterpret_cast<INT_PTR>(pDlg->QueryDragIcon());
    case WM_HELP:
        pDlg->Command(ID_HELP);
        return TRUE;
    case kSyncListMessage:
        if (auto* pList = dynamic_cast<CListCtrl*>(pDlg->Control(static_cast<int>(wParam)))) {
            // Any message through the list brings its control up to date.
            pList->SendMessage(WM_NULL);
        }
        return TRUE;
    default:
        return FALSE;
    }
}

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

LRESULT CALLBACK CWin32DialogWindow::ControlProc(HWND hWnd, UINT message, WPARAM wParam,
                                                 LPARAM lParam, UINT_PTR nIndex,
                                                 DWORD_PTR pDialog) {
    auto& window = *reinterpret_cast<CWin32DialogWindow*>(pDialog);
    const DialogItemTemplate& item = window.m_template.items[nIndex];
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
            window.MoveInGroup(static_cast<int>(nIndex), nDirection > 0);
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
        ::RemoveWindowSubclass(hWnd, &CWin32DialogWindow::ControlProc, nIndex);
        break;
    default:
        break;
    }
    return ::DefSubclassProc(hWnd, message, wParam, lParam);
}

LRESULT CALLBACK CWin32DialogWindow::LiveTextProc(HWND hWnd, UINT message, WPARAM wParam,
                                                  LPARAM lParam, UINT_PTR nIndex,
                                                  DWORD_PTR pDialog) {
    // Any id of the dialog's own would do: the timer is the label's.
    constexpr UINT_PTR kAnnounceTimer = 1;
    const auto announce = [hWnd] {
        ::NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, hWnd, OBJID_CLIENT, CHILDID_SELF);
    };
    auto& window = *reinterpret_cast<CWin32DialogWindow*>(pDialog);
    switch (message) {
    case WM_SETTEXT: {
        const LRESULT result = ::DefSubclassProc(hWnd, message, wParam, lParam);
        CAnnouncePacer& pacer = window.m_mapPacers[nIndex];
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
            window.m_mapPacers[nIndex].TimerFired(CAnnouncePacer::Clock::now());
            announce();
            return 0;
        }
        break;
    case WM_NCDESTROY:
        ::RemoveWindowSubclass(hWnd, &CWin32DialogWindow::LiveTextProc, nIndex);
        break;
    default:
        break;
    }
    return ::DefSubclassProc(hWnd, message, wParam, lParam);
}

void CWin32DialogWindow::OnListFocus(int nId) {
    const CListView* pView = ListViewOf(nId);
    if (pView == nullptr) {
        return;
    }
    const CListView& view = *pView;
    if (view.GetFocusedItem() < 0 && view.GetItemCount() > 0) {
        view.FocusItem(0);
    }
}

void CWin32DialogWindow::MoveInGroup(int nFrom, bool bForward) {
    const HWND hDlg = m_hDlg;
    const auto& items = m_template.items;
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

BOOL CWin32DialogWindow::OnCreated(HWND hDlg) {
    m_hDlg = hDlg;

    const auto& items = m_template.items;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const DialogItemTemplate& item = items[i];
        if (item.nId == IDC_STATIC) {
            continue;
        }
        const HWND hControl = ::GetDlgItem(hDlg, item.nId);
        if (TakesKeys(item)) {
            ::SetWindowSubclass(hControl, &CWin32DialogWindow::ControlProc, i,
                                reinterpret_cast<DWORD_PTR>(this));
        }
        if (item.kind == ControlKind::Label) {
            ::SetWindowSubclass(hControl, &CWin32DialogWindow::LiveTextProc, i,
                                reinterpret_cast<DWORD_PTR>(this));
        }
        // The system draws the template's first push button as the default
        // one; a template that names none has none.
        if (item.kind == ControlKind::PushButton && (item.dwStyle & BS_DEFPUSHBUTTON) == 0) {
            ::SendMessageW(hControl, BM_SETSTYLE, BS_PUSHBUTTON, FALSE);
        }
        if (item.kind == ControlKind::ListView) {
            m_mapViews[item.nId] = std::make_unique<CListView>(hControl);
            AttachRowTip(hDlg, hControl);
        }
    }

    RECT units{0, 0, 4, 8};
    ::MapDialogRect(hDlg, &units);
    return m_events.Created(hDlg, {units.right, units.bottom});
}

} // namespace

std::unique_ptr<CDialogWindow> MakeDialogWindow(CDialogEvents& events, const DialogTemplate& tmpl) {
    return std::make_unique<CWin32DialogWindow>(events, tmpl);
}
