// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// CZendrelDlg: Zendrel's one window, the form, the result list and its commands.
#pragma once

#include <span>

#include "app/framework/dialog.h"
#include "app/framework/list_ctrl.h"
#include "app/res/resource.h"

// The form's texts live in the string fields and are exchanged with the
// edit fields 1001 to 1005; the check boxes and radio buttons are read
// straight from their controls when a command runs.
//
// "&Enumerate" lists the files that pass the form in the list, with
// "Found %d files." in the status line. "&Test compare algorithm" runs the
// wildcard matcher over ../Zendrel/test.txt (relative to the current
// directory), one row per line, "passed" or "failed" beside each case. A
// double-click hands the row at the selection mark to the desktop: "open"
// for the file, or "explore" for the text before its last separator
// ("/src/a.c" -> "/src", "/a.c" -> "/", "a.c" -> "", which opens nothing).
// After a self-test the rows are cases read from a file, not files, and a
// double-click hands nothing to the desktop.
class CZendrelDlg : public CDialog {
public:
    enum { IDD = IDD_MAIN };

    explicit CZendrelDlg(CWnd* pParent = nullptr);

    HICON m_hIcon;
    CListCtrl m_listCtrl;
    CString m_strDirectory;
    CString m_strExclDirs;
    CString m_strExclFiles;
    CString m_strInclDirs;
    CString m_strInclFiles;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    std::span<const MessageMapEntry> GetMessageMap() const override;

    void OnPaint();
    HCURSOR OnQueryDragIcon();
    void OnEnumerate();
    void OnDblclkFileList(NMHDR* pNMHDR, LRESULT* pResult);
    void OnTestCompare();

private:
    void SetColumnHeading(int nCol, const char16_t* pszHeading);

    // Whether the list holds the self-test's cases rather than files.
    bool m_bListHoldsCases = false;
};
