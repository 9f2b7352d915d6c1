// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
#include <cerrno>
#include <string>
#include <unistd.h>

#include "app/framework/process.h"
#include "engine/utf.h"

BOOL GetCurrentDirectory(CString& directory) {
    directory.Empty();
    std::string buffer(256, '\0');
    for (;;) {
        if (::getcwd(buffer.data(), buffer.size()) != nullptr) {
            buffer.resize(std::char_traits<char>::length(buffer.c_str()));
            directory = CString(Utf16FromFsBytes(buffer));
            return TRUE;
        }
        if (errno != ERANGE) {
            return FALSE;
        }
        buffer.resize(buffer.size() * 2);
    }
}
