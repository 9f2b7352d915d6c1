// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// What the Qt and the Win32 dialog benchmarks share: the error boxes caught,
// and the one result line printed, logged and checked after the timed click.
#pragma once

#include <cstdio>
#include <string>

// Routes the dialog's error boxes into sErrorBox (the last one's text), so that
// a failed Enumerate ends the run with a message instead of a box that waits
// for a click. sErrorBox must outlive the dialog.
void CatchErrorBoxes(std::string& sErrorBox);

// One Enumerate as the benchmark saw it.
struct EnumerateResult {
    double dSeconds = 0;      // from the click to every row shown and the walk ended
    double dFirstSeconds = 0; // from the click to the first row shown
    // The longest another thread waited for the dialog's thread to answer,
    // asking every 20 ms while the walk ran (a window manager's ping, WM_NULL).
    double dAnswerMaxSeconds = 0;
    int nRowsShown = 0;  // what the view or control shows
    int nRowsListed = 0; // what the list holds
    std::string sStatus;
    long nPeakKb = 0;
    long nBeforeKb = 0; // the peak before the click: the toolkit and the dialog alone
    std::string sErrorBox;
};

// Prints the result as one line on stdout, and appends it to pLog unless it is
// null (hyperfine discards the output of the runs it times):
//
//   seconds=2.104 rows=1000000 status="Found 1000000 files." peak_kb=401234 before_kb=40123
//   first_row=0.012 answer_max=0.004
//
// Returns the exit status: 0, or 1 with the reason on stderr after pszProgram
// when an error box was raised, when fewer rows are shown than listed, or when
// the status line does not count them.
int ReportEnumerate(const char* pszProgram, const EnumerateResult& result, std::FILE* pLog);
