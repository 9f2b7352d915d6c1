// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// The one character the engine writes between a directory and a name.
#pragma once

// '/' on POSIX systems and '\' on Windows; the build picks the value, so no
// source file has to ask which platform it is on.
inline constexpr char16_t kPathSeparator = ZENDREL_PATH_SEPARATOR;
