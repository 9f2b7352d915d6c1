// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

#include "engine/file_open.h"

// Turns a directory away by stat before fopen runs; a failed stat is not reported, as fopen's own
// errno gives the reason, and success leaves error untouched.
std::FILE* OpenForReading(const std::string& path, std::string& error) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        error = std::strerror(EISDIR);
        return nullptr;
    }
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        error = std::strerror(errno);
    }
    return file;
}
