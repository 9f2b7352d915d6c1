// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// CZendrelDlg: Zendrel's one window, the form, the result list and its commands.
#pragma once

#include <memory>
#include <span>

#include "app/framework/dialog.h"
#include "app/framework/list_ctrl.h"
#include "app/framework/ui_wake.h"
#include "app/framework/wait_cursor.h"
#include "app/listing_walk.h"
#include "app/res/resource.h"

// The form's texts live in the string fields and are exchanged with the
// edit fields 1001 to 1005; the check boxes and radio buttons are read
// straight from their controls when a command runs.
//
// "&Enumerate" lists the files that pass the form in the list, with
// "Found %d files." in the status line. The walk runs on a thread of its own
// (app/listing_walk.h) and the window goes on answering: the files appear as
// they are found, "Listing... %d files so far." counts them, the busy cursor
// shows, and only the list (to scroll) and Escape take input. Escape stops
// the walk and keeps the files so far ("Stopped: found %d files."); Escape
// again, or the close box during a walk, hides the window at once and ends
// the dialog (DoModal returns) once the walk's thread has ended, within the
// read it is in. Enter does nothing until the walk ends. Directories that could
// not be read are counted in the status line. "&Test compare algorithm" runs
// the wildcard matcher over ../Zendrel/test.txt (relative to the current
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
    ~CZendrelDlg() override;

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
    void OnOK() override;
    void OnCancel() override;
    void OnClose() override;

    void OnPaint();
    HCURSOR OnQueryDragIcon();
    void OnEnumerate();
    void OnDblclkFileList(NMHDR* pNMHDR, LRESULT* pResult);
    void OnTestCompare();

private:
    void SetColumnHeading(int nCol, const char16_t* pszHeading);
    // Column 0 as wide as the list's client area, scroll bar or not.
    void FitColumn();
    // Every status text goes here.
    void ShowStatus(const CString& text);
    // The timer's (bTick) and the wake-up's: the walk's files since, and
    // with each tick and at the end the status line.
    void OnWalkProgress(bool bTick);
    void AppendFiles(const StringList& files);
    // The form closed to input but the list, for the walk, and opened again.
    void BeginWalkInput();
    void EndWalkInput();
    void ShowGreyedForm();
    // Hides the window, and the dialog ends once the walk's thread has.
    void EndAfterWalk();

    // Declared before m_walk, whose thread posts to it until it is joined.
    CWakeUp m_wakeUp;
    CTimer m_batchTimer;
    CListingWalk m_walk;
    // Set for as long as the form is closed to input.
    std::unique_ptr<CBusyCursor> m_pBusy;
    // The status line before the walk, put back if it runs out of memory.
    CString m_strPreviousStatus;

    // Whether the list holds the self-test's cases rather than files.
    bool m_bListHoldsCases = false;
    // The close box during a walk, or Escape during a stop: the window is
    // hidden, and the dialog ends once the walk's thread has.
    bool m_bEndAfterWalk = false;
    // The greyed form waits to be painted until the first rows are (UI thread).
    bool m_bFormRedrawHeld = false;
};
