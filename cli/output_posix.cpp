// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "cli/output.h"

// Writes straight to the descriptors, past the C and C++ stream buffers, and turns errno into
// words right after the call that failed.
bool WriteStream(StdStream stream, std::string_view bytes, std::string& reason) {
    const int fd = stream == StdStream::Out ? STDOUT_FILENO : STDERR_FILENO;
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                // The interrupted call took no bytes, so the same write is tried again.
                continue;
            }
            reason = std::strerror(errno);
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

bool IsTerminal(StdStream stream) {
    return ::isatty(stream == StdStream::Out ? STDOUT_FILENO : STDERR_FILENO) == 1;
}

std::string EmptyPathReason() {
    const int fd = ::open("", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return std::strerror(errno);
    }
    ::close(fd);
    // The empty path opened after all, so errno holds no reason to report.
    return std::strerror(ENOENT);
}

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
    // With argc 0 both ends are argv, giving an empty list.
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}
