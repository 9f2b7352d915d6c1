// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// What a toolkit supplies to the framework: everything here, and the members of the neutral
// classes listed below, are defined once per toolkit folder (qt/, win32/) and nowhere else.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/framework/afx_types.h"
#include "app/framework/dialog_template.h"
#include "app/framework/shell.h"
#include "app/framework/text.h"

class CWnd;

// The neutral code reaches its toolkit through this header only; a toolkit's
// own headers stay inside its folder. A toolkit also defines:
//
//   wnd.h        CWnd's members that wnd_common.cpp leaves (texts, client
//                rect, iconic, focus, enabling, WindowProc);
//   gdi.h        LoadIconResource, GetSystemMetrics, CPaintDC and its Painter;
//   ui_wake.h    CTimer and CWakeUp, with their Impl;
//   wait_cursor.h CWaitCursor and CBusyCursor;
//   list_ctrl.h  CListCtrl's life, AttachView, Rows, the view's state
//                (selection mark, extended style, client rect, WindowProc,
//                DeleteAllItems) and its private part (InsertColumnAt ...
//                SettleView); CHeaderCtrl's Rows and SetHeading;
//   win_app.h    AfxWinMain;
//   afx_types.h  InitCommonControlsEx, where the system has none (Qt);
//   shell.h      IsAbsolutePath;
//   process.h    its two functions, where no platform file serves them;
//   app_main.cpp the process's entry point, which calls AfxWinMain.
//
// Each of those headers states its class's contract; what follows is what
// the dialog code never sees.

// ---------------------------------------------------------------------------
// The application (win_app_common.cpp)
//
// The toolkit's AfxWinMain (win_app.h) starts the toolkit and hands the
// shared start-up its event loop:
//
//   int AfxWinMain(int argc, char** argv) {
//       QApplication application(argc, argv);
//       return RunApplication([] { QApplication::exec(); });
//   }

// The executable's file name without its extension: ".../zendrel.exe" ->
// "zendrel"; inner dots stay ("a.b.exe" -> "a.b").
CString ExecutableBaseName();

// Shows text captioned with caption (an error icon with MB_ICONERROR) and
// waits until the user closes it.
void ShowMessageBox(const CString& caption, const CString& text, UINT nType);

// What AfxWinMain does once the toolkit is up: names the application after
// the executable unless it has a name, runs InitInstance (guarded), then
// runEventLoop when InitInstance asked for it, and ExitInstance. The
// process's exit code; 1 with no application or a failed InitInstance.
// Defined in win_app_common.cpp; the toolkit's AfxWinMain calls it.
int RunApplication(const std::function<void()>& runEventLoop);

// ---------------------------------------------------------------------------
// The report list (list_ctrl.h, list_ctrl_common.cpp)
//
// CListRowModel is the list's store as the toolkit keeps it: it holds the
// CListRows (list_rows.h) that list_ctrl_common.cpp and list_copy.cpp read
// through CListCtrl::Rows(), plus what the toolkit's view must be told (Qt: a
// table model over the rows; Win32: the count the owner-data control has
// seen). CListView is the control itself (Qt: a table widget; Win32: a thin
// wrapper of the list view window), made by the dialog window from the
// template and handed to a CListCtrl by DDX_Control.
//
// Copying and dragging rows: the view turns its selection into RowSpans,
// takes CopyRows(rows, spans, lineEnd) (list_copy.h) with its own line end,
// and hands the text, and the paths when there are any, to its clipboard.
class CListRowModel;
class CListView;

// ---------------------------------------------------------------------------
// The dialog window (dialog_common.cpp)
//
// CDialog makes its window with MakeDialogWindow when it is shown and
// destroys it when it ends. The window builds the template's controls,
// reports what the user does through CDialogEvents, and answers CDialog's
// few questions about its controls:
//
//   m_pWindow = MakeDialogWindow(*this, m_template);
//   const INT_PTR nResult = m_pWindow->RunModal(hParent);  // Created() and
//   m_pWindow.reset();                                      // the events meanwhile

// Dialog units as the window's font measures them: 4 across and 8 down to
// the font's average character.
//
//   CDialogUnits{7, 16}.X(8) == 14, CDialogUnits{7, 16}.Y(4) == 8
struct CDialogUnits {
    int nBaseX = 0;
    int nBaseY = 0;
    int X(int nUnits) const;
    int Y(int nUnits) const;
};

// What a dialog's window reports, on the user-interface thread. Each call
// runs the dialog's handler guarded (see CallReportingErrors), so none
// throws.
class CDialogEvents {
public:
    // The window hWnd and all its controls exist (WM_INITDIALOG): the dialog
    // runs OnInitDialog. TRUE asks the window to give the focus to the
    // template's first tab stop.
    virtual BOOL Created(HWND hWnd, CDialogUnits units) = 0;
    // A button was clicked (IDOK and IDCANCEL come as OK and Cancel).
    virtual void Clicked(int nId) = 0;
    // A control's notification (NM_DBLCLK of a list).
    virtual void Notify(int nId, UINT nCode) = 0;
    // The window needs painting; FALSE when the dialog left it to the window.
    virtual BOOL Paint() = 0;
    // Enter, Escape, and the close box or Alt+F4.
    virtual void OK() = 0;
    virtual void Cancel() = 0;
    virtual void Close() = 0;
    // A command for the application (F1: ID_HELP).
    virtual void Command(UINT nId) = 0;
    // The cursor to drag the minimised window by; null for the window's own.
    virtual HCURSOR QueryDragIcon() = 0;
    // The control nId as the dialog answers it (the bound CListCtrl for a
    // list), or null.
    virtual CWnd* Control(int nId) = 0;

protected:
    ~CDialogEvents() = default;
};

// A dialog's window. Nothing is on the screen until Show or RunModal.
class CDialogWindow {
public:
    virtual ~CDialogWindow() = default;

    // Shows the window without waiting; Created comes first. FALSE when it
    // could not be made.
    virtual BOOL Show(HWND hParent) = 0;
    // Shows the window and runs its modal loop until End, hidden or not;
    // End's value, -1 when the window could not be made.
    virtual INT_PTR RunModal(HWND hParent) = 0;
    // Ends the modal loop with nResult; a window shown by Show is hidden.
    virtual void End(int nResult) = 0;
    // The window of control nId (not IDC_STATIC), null before Created or for
    // no such control.
    virtual HWND ControlOf(int nId) const = 0;
    // The list view of control nId, null when it is none.
    virtual CListView* ListViewOf(int nId) const = 0;
    // A check box's or radio button's state, BST_CHECKED or BST_UNCHECKED;
    // BST_UNCHECKED for any other control.
    virtual UINT GetCheck(int nId) const = 0;
    virtual void SetCheck(int nId, UINT nCheck) = 0;
    // CDialog::OnPaint: what the window paints when the dialog paints
    // nothing of its own.
    virtual void PaintDefault() = 0;
};

std::unique_ptr<CDialogWindow> MakeDialogWindow(CDialogEvents& events, const DialogTemplate& tmpl);

// ---------------------------------------------------------------------------
// The shell (shell_common.cpp)
//
// shell_common.cpp's ShellExecuteW checks the verb and the path and runs the
// test hook; a request that passes goes to the toolkit:
//
//   if (HandToDesktop(pOwner, request, ...) <= 32) ReportRefusal(request);

// What ShellRequest::sUrl holds for file: its file URL, or "" where the
// desktop takes the path itself (Win32).
std::string RequestUrl(const CString& file);

// Hands a request that has passed the shared checks (a known verb, a path
// that is not empty) to the desktop; greater than 32 when it was taken.
INT_PTR HandToDesktop(CWnd* pOwner, const ShellRequest& request, const char16_t* pszParameters,
                      const char16_t* pszDirectory, int nShowCmd);

// Tells the user that the desktop refused request, where the desktop does
// not say so itself.
void ReportRefusal(const ShellRequest& request);
