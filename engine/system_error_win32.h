// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// Windows' own wording for a system error code, for every message that gives a reason on
// Windows: the listing's and zendrel-scan's.
#pragma once

#include <string>

// The system's text for code (a GetLastError value), as UTF-8, without the
// line break and full stop it ends with; "Error N" when the system has none:
//
//   SystemErrorText(ERROR_NO_DATA) == "The pipe is being closed"
std::string SystemErrorText(unsigned long code);
