// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// The small dialog that both toolkits' framework tests drive, written once in the framework's
// terms.
#pragma once

#include <new>

#include "app/framework/afx_types.h"
#include "app/framework/dialog.h"
#include "app/framework/dialog_template.h"
#include "app/framework/exceptions.h"
#include "app/framework/list_ctrl.h"
#include "app/framework/wait_cursor.h"

namespace testdlg {

// A labelled edit field bound to m_strName, a check box, "&Go" (counted),
// "&Throw" (raises m_eThrows under a wait cursor, counted), a report list
// bound to m_list (double-clicks counted) and a status line.
//
//   CTestDlg dlg; dlg.Create(); click "&Throw"   // the error box names missing.txt
inline constexpr int kEdit = 101;
inline constexpr int kCheck = 102;
inline constexpr int kGo = 103;
inline constexpr int kThrow = 104;
inline constexpr int kList = 105;
inline constexpr int kStatus = 106;

inline constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

inline constexpr DialogItemTemplate kItems[] = {
    {IDC_STATIC, ControlKind::Label, u"Name:", 4, 4, 40, 10, kChild | WS_GROUP, WS_EX_RIGHT},
    {kEdit, ControlKind::Edit, u"", 50, 4, 100, 12,
     kChild | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 0},
    {kCheck, ControlKind::CheckBox, u"Check", 50, 20, 60, 10, kChild | BS_AUTOCHECKBOX | WS_TABSTOP,
     0},
    {kGo, ControlKind::PushButton, u"&Go", 50, 34, 50, 14, kChild | WS_TABSTOP, 0},
    {kThrow, ControlKind::PushButton, u"&Throw", 110, 34, 50, 14, kChild | WS_TABSTOP, 0},
    {kList, ControlKind::ListView, u"", 0, 50, 200, 60,
     kChild | LVS_REPORT | WS_BORDER | WS_TABSTOP, 0},
    {kStatus, ControlKind::Label, u"", 1, 112, 150, 8, kChild | WS_GROUP, 0},
};

inline constexpr DialogTemplate kTemplate = {
    200,
    u"Framework test",
    0,
    0,
    200,
    122,
    DS_SETFONT | DS_FIXEDSYS | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE,
    0,
    u"MS Shell Dlg",
    8,
    kItems,
};

enum class Throws { CFile, CMemory, BadAlloc };

class CTestDlg : public CDialog {
public:
    CTestDlg() : CDialog(kTemplate) {}

    CString m_strName;
    CListCtrl m_list;
    Throws m_eThrows = Throws::CFile;
    int m_nGo = 0;
    int m_nThrows = 0;
    int m_nDoubleClicks = 0;
    // The last double-click's header.
    NMHDR m_lastDblclk{};
    bool m_bOK = false;
    bool m_bCancel = false;

protected:
    void DoDataExchange(CDataExchange* pDX) override {
        DDX_Control(pDX, kList, m_list);
        DDX_Text(pDX, kEdit, m_strName);
    }
    std::span<const MessageMapEntry> GetMessageMap() const override {
        static const MessageMapEntry s_map[] = {
            MessageMapEntry::Clicked(kGo, &CTestDlg::OnGo),
            MessageMapEntry::Clicked(kThrow, &CTestDlg::OnThrow),
            MessageMapEntry::Notify(NM_DBLCLK, kList, &CTestDlg::OnDblclkList),
        };
        return s_map;
    }
    void OnOK() override {
        m_bOK = true;
        CDialog::OnOK();
    }
    void OnCancel() override {
        m_bCancel = true;
        CDialog::OnCancel();
    }

private:
    void OnGo() { ++m_nGo; }
    void OnThrow() {
        ++m_nThrows;
        CWaitCursor wait;
        switch (m_eThrows) {
        case Throws::CFile:
            throw CFileException(CString(u"missing.txt"), CString(u"No such file or directory"));
        case Throws::CMemory:
            throw CMemoryException();
        case Throws::BadAlloc:
            throw std::bad_alloc();
        }
    }
    void OnDblclkList(NMHDR* pNMHDR, LRESULT* pResult) {
        ++m_nDoubleClicks;
        m_lastDblclk = *pNMHDR;
        *pResult = 0;
    }
};

} // namespace testdlg
