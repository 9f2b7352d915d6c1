// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
#include "bench/dialog_result.h"

#include "app/framework/text.h"
#include "app/framework/win_app.h"
#include "engine/utf.h"

// The hook holds sErrorBox by reference and overwrites it at each box; ReportEnumerate later takes
// any text left there as failure.
void CatchErrorBoxes(std::string& sErrorBox) {
    SetMessageBoxHookForTesting([&sErrorBox](const CString&, const CString& text) {
        sErrorBox = FsBytesFromUtf16(text.Std());
    });
}

// The line is printed and logged before the checks, so a failed run still leaves its figures; the
// first check that fails picks the message.
int ReportEnumerate(const char* pszProgram, const EnumerateResult& result, std::FILE* pLog) {
    char line[512];
    // A status too long for the buffer is cut, not overrun.
    std::snprintf(line, sizeof line,
                  "seconds=%.3f rows=%d status=\"%s\" peak_kb=%ld before_kb=%ld first_row=%.3f "
                  "answer_max=%.3f\n",
                  result.dSeconds, result.nRowsShown, result.sStatus.c_str(), result.nPeakKb,
                  result.nBeforeKb, result.dFirstSeconds, result.dAnswerMaxSeconds);
    std::fputs(line, stdout);
    if (pLog != nullptr) {
        std::fputs(line, pLog);
    }
    if (!result.sErrorBox.empty()) {
        std::fprintf(stderr, "%s: error box: %s\n", pszProgram, result.sErrorBox.c_str());
        return 1;
    }
    if (result.nRowsShown != result.nRowsListed) {
        std::fprintf(stderr, "%s: the list view shows %d of the list's %d rows\n", pszProgram,
                     result.nRowsShown, result.nRowsListed);
        return 1;
    }
    // The match is exact, with no singular form: one row needs "Found 1 files.", and zero rows
    // "Found 0 files."
    if (result.sStatus != "Found " + std::to_string(result.nRowsShown) + " files.") {
        std::fprintf(stderr, "%s: the status line does not count the %d rows\n", pszProgram,
                     result.nRowsShown);
        return 1;
    }
    return 0;
}
