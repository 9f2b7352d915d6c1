// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "engine/file_open.h"
#include "engine/system_error_win32.h"
#include "engine/utf.h"

std::FILE* OpenForReading(const std::string& path, std::string& error) {
    const std::u16string units = Utf16FromFsBytes(path);
    const std::wstring wide(units.begin(), units.end());
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        error = std::strerror(EISDIR);
        return nullptr;
    }
    // Opened by the system itself, so that a failure is worded as Windows
    // words it ("The system cannot find the file specified"), as every
    // other reason on Windows is.
    const HANDLE hFile = ::CreateFileW(wide.c_str(), GENERIC_READ,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                       nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hFile == INVALID_HANDLE_VALUE) {
        error = SystemErrorText(::GetLastError());
        return nullptr;
    }
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(hFile), _O_RDONLY | _O_BINARY);
    if (fd == -1) {
        error = std::strerror(errno);
        ::CloseHandle(hFile);
        return nullptr;
    }
    std::FILE* file = ::_fdopen(fd, "rb");
    if (file == nullptr) {
        error = std::strerror(errno);
        ::_close(fd);
    }
    return file;
}
