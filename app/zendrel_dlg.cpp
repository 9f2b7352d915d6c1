// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
#include "app/zendrel_dlg.h"

#include <algorithm>
#include <new>
#include <utility>

#include "app/framework/gdi.h"
#include "app/framework/process.h"
#include "app/framework/shell.h"
#include "app/framework/text_file.h"
#include "app/framework/wait_cursor.h"
#include "app/framework/win_app.h"
#include "app/res/main_dialog.h"
#include "engine/file_scanner.h"
#include "engine/path_separator.h"
#include "engine/self_test.h"

namespace {

constexpr int kResultColumnWidth = 55;
constexpr int kHeadingBufferSize = 256;

} // namespace

CZendrelDlg::CZendrelDlg(CWnd* pParent)
    : CDialog(g_tmplMainDialog, pParent), m_hIcon(LoadIconResource(IDI_MAIN)),
      m_wakeUp([this] { OnWalkProgress(false); }), m_batchTimer([this] { OnWalkProgress(true); }),
      m_walk([this] { m_wakeUp.Post(); }) {}

CZendrelDlg::~CZendrelDlg() {
    m_walk.StopAndWait();
}

void CZendrelDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_FILE_LIST, m_listCtrl);
    DDX_Text(pDX, IDC_DIRECTORY, m_strDirectory);
    DDX_Text(pDX, IDC_EXCLUDE_DIRS, m_strExclDirs);
    DDX_Text(pDX, IDC_EXCLUDE_FILES, m_strExclFiles);
    DDX_Text(pDX, IDC_INCLUDE_DIRS, m_strInclDirs);
    DDX_Text(pDX, IDC_INCLUDE_FILES, m_strInclFiles);
}

std::span<const MessageMapEntry> CZendrelDlg::GetMessageMap() const {
    static const MessageMapEntry s_map[] = {
        MessageMapEntry::Paint(&CZendrelDlg::OnPaint),
        MessageMapEntry::QueryDragIcon(&CZendrelDlg::OnQueryDragIcon),
        MessageMapEntry::Clicked(IDC_ENUMERATE, &CZendrelDlg::OnEnumerate),
        MessageMapEntry::Clicked(IDC_TEST_COMPARE, &CZendrelDlg::OnTestCompare),
        MessageMapEntry::Notify(NM_DBLCLK, IDC_FILE_LIST, &CZendrelDlg::OnDblclkFileList),
    };
    return s_map;
}

BOOL CZendrelDlg::OnInitDialog() {
    CDialog::OnInitDialog();

    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);

    CRect rect;
    m_listCtrl.GetClientRect(&rect);
    m_listCtrl.InsertColumn(0, u"Files found", LVCFMT_LEFT, rect.Width());
    m_listCtrl.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);

    CheckRadioButton(IDC_OPEN_FILE, IDC_OPEN_DIR, IDC_OPEN_FILE);

    // A directory that cannot be read leaves the field empty.
    GetCurrentDirectory(m_strDirectory);
    UpdateData(FALSE);
    return TRUE;
}

void CZendrelDlg::OnPaint() {
    if (!IsIconic()) {
        CDialog::OnPaint();
        return;
    }
    CPaintDC dc(this);
    SendMessage(WM_ICONERASEBKGND, dc.GetSafeHdc(), 0);

    const int cxIcon = GetSystemMetrics(SM_CXICON);
    const int cyIcon = GetSystemMetrics(SM_CYICON);
    CRect rect;
    GetClientRect(&rect);
    const int x = (rect.Width() - cxIcon + 1) / 2;
    const int y = (rect.Height() - cyIcon + 1) / 2;
    dc.DrawIcon(x, y, m_hIcon);
}

HCURSOR CZendrelDlg::OnQueryDragIcon() {
    return static_cast<HCURSOR>(m_hIcon);
}

void CZendrelDlg::SetColumnHeading(int nCol, const char16_t* pszHeading) {
    char16_t buffer[kHeadingBufferSize] = {};
    const std::u16string_view heading(pszHeading);
    std::copy_n(heading.begin(), std::min<std::size_t>(heading.size(), kHeadingBufferSize - 1),
                buffer);
    HDITEM item;
    item.mask = HDI_TEXT;
    item.pszText = buffer;
    item.cchTextMax = kHeadingBufferSize;
    m_listCtrl.GetHeaderCtrl()->SetItem(nCol, &item);
}

void CZendrelDlg::OnEnumerate() {
    if (m_walk.IsBusy()) {
        return;
    }
    m_listCtrl.DeleteAllItems();
    m_bListHoldsCases = false;
    m_listCtrl.DeleteColumn(1);
    SetColumnHeading(0, u"Files found");

    UpdateData(TRUE);

    auto pScanner = std::make_unique<CFileScanner>();
    pScanner->m_strExcludeDirs = m_strExclDirs.Std();
    pScanner->m_strExcludeFiles = m_strExclFiles.Std();
    pScanner->m_strIncludeDirs = m_strInclDirs.Std();
    pScanner->m_strIncludeFiles = m_strInclFiles.Std();
    pScanner->m_bNoCaseDirs = IsDlgButtonChecked(IDC_NOCASE_DIRS) == BST_CHECKED;
    pScanner->m_bNoCaseFiles = IsDlgButtonChecked(IDC_NOCASE_FILES) == BST_CHECKED;
    pScanner->m_bRecursive = IsDlgButtonChecked(IDC_RECURSIVE) == BST_CHECKED;
    pScanner->m_bFullPath = IsDlgButtonChecked(IDC_FULL_PATH) == BST_CHECKED;

    m_strPreviousStatus = GetDlgItemText(IDC_STATUS);
    m_bEndAfterWalk = false;
    m_walk.Start(std::move(pScanner), m_strDirectory.Std());
    BeginWalkInput();
    // The count first shows with the first tick: a walk done sooner goes
    // straight to its result, which is all a screen reader then speaks.
    m_batchTimer.Start(CListingWalk::kBatchMs);
}

void CZendrelDlg::OnWalkProgress(bool bTick) {
    // A wake-up that comes after the walk's end (or in its error box) has
    // nothing to do.
    if (!m_pBusy) {
        return;
    }
    try {
        m_walk.Pump([this](const StringList& files) { AppendFiles(files); });
    } catch (const std::bad_alloc&) {
        // Running out of memory must not leave half a result under a count
        // that claims all of it.
        m_walk.StopAndWait();
        EndWalkInput();
        m_listCtrl.DeleteAllItems();
        ShowStatus(m_strPreviousStatus);
        throw;
    }
    if (bTick || !m_walk.IsBusy()) {
        ShowGreyedForm();
        ShowStatus(m_walk.StatusText());
    }
    if (!m_walk.IsBusy()) {
        EndWalkInput();
        UpdateData(FALSE);
        if (m_bEndAfterWalk) {
            CDialog::OnCancel();
        }
    }
}

void CZendrelDlg::AppendFiles(const StringList& files) {
    int nItem = m_listCtrl.GetItemCount();
    for (const std::u16string_view entry : files) {
        m_listCtrl.InsertItem(nItem++, entry);
    }
    FitColumn();
    ShowGreyedForm();
}

void CZendrelDlg::ShowGreyedForm() {
    if (!m_bFormRedrawHeld) {
        return;
    }
    m_bFormRedrawHeld = false;
    SetRedraw(TRUE);
    // The rows come first; the greyed fields and buttons follow in the next
    // pass of the message loop.
    m_listCtrl.UpdateWindow();
}

void CZendrelDlg::FitColumn() {
    CRect rect;
    m_listCtrl.GetClientRect(&rect);
    // Called for every batch of a walk; the width changes once, with the
    // scroll bar.
    if (m_listCtrl.GetColumnWidth(0) != rect.Width()) {
        m_listCtrl.SetColumnWidth(0, rect.Width());
    }
}

void CZendrelDlg::ShowStatus(const CString& text) {
    SetDlgItemText(IDC_STATUS, text);
}

void CZendrelDlg::BeginWalkInput() {
    // The list keeps the focus, so that Escape reaches the dialog and the
    // keys scroll the list.
    m_listCtrl.SetFocus();
    // One repaint of the whole form, with the first rows or the first tick,
    // instead of one per control now, ahead of the rows.
    SetRedraw(FALSE);
    m_bFormRedrawHeld = true;
    for (const DialogItemTemplate& item : g_tmplMainDialog.items) {
        if (item.kind != ControlKind::Label && item.kind != ControlKind::ListView) {
            if (CWnd* pControl = GetDlgItem(item.nId)) {
                pControl->EnableWindow(FALSE);
            }
        }
    }
    m_pBusy = std::make_unique<CBusyCursor>(*this);
}

void CZendrelDlg::EndWalkInput() {
    if (!m_pBusy) {
        return;
    }
    m_batchTimer.Stop();
    m_pBusy.reset();
    ShowGreyedForm();
    for (const DialogItemTemplate& item : g_tmplMainDialog.items) {
        if (CWnd* pControl = GetDlgItem(item.nId)) {
            pControl->EnableWindow(TRUE);
        }
    }
    FitColumn();
    if (CWnd* pButton = GetDlgItem(IDC_ENUMERATE)) {
        pButton->SetFocus();
    }
}

void CZendrelDlg::OnOK() {
    // Enter neither stops a walk nor ends the dialog under it.
    if (!m_walk.IsBusy()) {
        CDialog::OnOK();
    }
}

void CZendrelDlg::OnCancel() {
    if (m_walk.StopOnEscape([this](const StringList& files) { AppendFiles(files); })) {
        ShowStatus(m_walk.StatusText());
        return;
    }
    if (m_walk.IsBusy()) {
        EndAfterWalk();
        return;
    }
    EndWalkInput();
    CDialog::OnCancel();
}

void CZendrelDlg::OnClose() {
    if (m_walk.IsBusy()) {
        m_walk.Stop();
        ShowStatus(m_walk.StatusText());
        EndAfterWalk();
        return;
    }
    CDialog::OnClose();
}

void CZendrelDlg::EndAfterWalk() {
    // Waiting for the walk's thread here would hang the window for as long
    // as the read it is in (a share that no longer answers). The user is
    // done with it: it goes at once, and the dialog ends once the thread
    // has, so that nothing the thread uses goes before it.
    m_bEndAfterWalk = true;
    ShowWindow(SW_HIDE);
}

void CZendrelDlg::OnDblclkFileList(NMHDR* pNMHDR, LRESULT* pResult) {
    *pResult = 0;
    // A case line is outside input: handed to the shell, a line naming a
    // program would run it.
    if (m_bListHoldsCases) {
        return;
    }
    // The selection mark, not the clicked row: a Shift+double-click acts
    // on the row the selection is anchored at.
    auto* pList = dynamic_cast<CListCtrl*>(pNMHDR->hwndFrom);
    const int nItem = pList ? static_cast<int>(pList->SendMessage(LVM_GETSELECTIONMARK)) : -1;
    const CString text = pList ? pList->GetItemText(nItem, 0) : CString();

    const char16_t* pszVerb = u"open";
    CString target = text;
    if (IsDlgButtonChecked(IDC_OPEN_FILE) != BST_CHECKED) {
        pszVerb = u"explore";
        const int nSeparator = text.ReverseFind(kPathSeparator);
        // Cutting "/name" at its separator would leave nothing; its folder
        // is the root itself.
        target = nSeparator == 0 ? text.Left(1) : text.Left(nSeparator);
    }
    ShellExecuteW(this, pszVerb, target, u"", u"", SW_SHOW);
}

void CZendrelDlg::OnTestCompare() {
    CWaitCursor wait;
    const CString path = CString(u"..") + kPathSeparator + CString(u"Zendrel") + kPathSeparator +
                         CString(u"test.txt");
    CStdioFile file(path, CStdioFile::modeRead | CStdioFile::typeText);

    m_listCtrl.DeleteAllItems();
    m_bListHoldsCases = true;
    CRect rect;
    m_listCtrl.GetClientRect(&rect);
    m_listCtrl.SetColumnWidth(0,
                              rect.Width() - GetSystemMetrics(SM_CXVSCROLL) - kResultColumnWidth);
    m_listCtrl.DeleteColumn(1);
    m_listCtrl.InsertColumn(1, u"Result", LVCFMT_LEFT, kResultColumnWidth);
    SetColumnHeading(0, u"Test Case");

    TestTotals totals;
    CString line;
    while (file.ReadString(line)) {
        const int nItem = m_listCtrl.InsertItem(m_listCtrl.GetItemCount(), line);
        // Matched in the line's own units, which the next read replaces: a
        // huge case is held twice (the row and the line), never three times.
        std::u16string text = std::move(line).Std();
        const TestOutcome outcome = EvaluateTestLineInPlace(text);
        totals.Add(outcome);
        switch (outcome) {
        case TestOutcome::Comment:
            break;
        case TestOutcome::Passed:
            m_listCtrl.SetItemText(nItem, 1, u"passed");
            break;
        case TestOutcome::Failed:
            m_listCtrl.SetItemText(nItem, 1, u"failed");
            break;
        }
    }

    // The two columns fill the list exactly, now that its rows have decided
    // whether it has a scroll bar.
    m_listCtrl.GetClientRect(&rect);
    m_listCtrl.SetColumnWidth(0, std::max(rect.Width() - kResultColumnWidth, 0));

    CString status;
    status.Format(u"Passed: %d tests. Failed: %d tests.", totals.passed, totals.failed);
    ShowStatus(status);
    file.Close();
}
