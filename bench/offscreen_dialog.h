// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// What the Qt dialog benchmarks share before their timed input: Qt on the
// offscreen platform unless one is chosen, and Zendrel's dialog shown and
// active.
//
//   UseOffscreenPlatform();                 // before the QApplication
//   QApplication application(qtArgc, argv);
//   CZendrelDlg dlg;
//   if (!ShowDialog(dlg, "list_bench")) return 1;   // the reason is on stderr
#pragma once

class CZendrelDlg;

// QT_QPA_PLATFORM=offscreen unless the environment names a platform.
void UseOffscreenPlatform();

// Creates dlg modeless, activates it and waits until it is exposed: false,
// with the reason on stderr after pszTool, when it could not.
bool ShowDialog(CZendrelDlg& dlg, const char* pszTool);
