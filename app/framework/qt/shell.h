// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// Qt's hand-over to the desktop: the file URL of a path, which shell requests and the list's copy
// and drag carry.
#pragma once

#include <string>

#include "app/framework/text.h"

// The file URL of path's exact bytes, percent-encoded but for '/'; a relative
// path is joined to the process's current directory first. "" for an empty
// path.
//
//   FileUrlFromPath(u"a b.txt") == "file:///home/u/a%20b.txt"   in /home/u
std::string FileUrlFromPath(const CString& path);
