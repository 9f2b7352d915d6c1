// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// Opening a file for reading by its path in the file system's bytes, behind one small facade.
#pragma once

#include <cstdio>
#include <string>

// The open file, or null with error saying why in the system's words: the
// C library's on Linux ("No such file or directory"), Windows' own on
// Windows ("The system cannot find the file specified"). A directory is
// refused ("Is a directory"), although the C library would open one and
// fail only on the first read.
// On Windows the path is the generalised UTF-8 of engine/utf.h, so that
// every name opens, not only those of the ANSI code page.
std::FILE* OpenForReading(const std::string& path, std::string& error);
