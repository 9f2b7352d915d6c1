// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
#include <cerrno>
#include <cstring>
#include <windows.h>

#include "engine/file_open.h"
#include "engine/utf.h"

std::FILE* OpenForReading(const std::string& path, std::string& error) {
    const std::u16string units = Utf16FromFsBytes(path);
    const std::wstring wide(units.begin(), units.end());
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        error = std::strerror(EISDIR);
        return nullptr;
    }
    std::FILE* file = ::_wfopen(wide.c_str(), L"rb");
    if (file == nullptr) {
        error = std::strerror(errno);
    }
    return file;
}
