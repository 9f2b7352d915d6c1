// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
#include <windows.h>
// windows.h first: shellapi.h builds on it.
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include "cli/output.h"
#include "engine/utf.h"

namespace {

// WriteConsoleW takes at most a few tens of KB at a time on older systems.
constexpr std::size_t kConsoleUnits = 8192;

bool WriteConsole(HANDLE console, std::string_view bytes, std::string& reason) {
    const std::u16string text = Utf16FromFsBytes(bytes);
    std::wstring units(text.begin(), text.end());
    std::wstring_view left = units;
    while (!left.empty()) {
        auto chunk = static_cast<DWORD>(left.size() < kConsoleUnits ? left.size() : kConsoleUnits);
        // A pair split across two calls would reach the console as two lone
        // halves, so a chunk never ends between them.
        if (chunk < left.size() && IS_HIGH_SURROGATE(left[chunk - 1])) {
            --chunk;
        }
        DWORD written = 0;
        if (::WriteConsoleW(console, left.data(), chunk, &written, nullptr) == FALSE ||
            written == 0) {
            reason = "cannot write to the console (error " + std::to_string(::GetLastError()) + ")";
            return false;
        }
        left.remove_prefix(written);
    }
    return true;
}

} // namespace

// Pipes and files through the C runtime, whose errno texts match those of
// the other platforms; binary mode, so that the bytes go out exactly as given.
bool WriteStream(StdStream stream, std::string_view bytes, std::string& reason) {
    const int fd = stream == StdStream::Out ? 1 : 2;
    HANDLE handle = ::GetStdHandle(stream == StdStream::Out ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    DWORD mode = 0;
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode)) {
        return WriteConsole(handle, bytes, reason);
    }
    ::_setmode(fd, _O_BINARY);
    while (!bytes.empty()) {
        const unsigned chunk =
            bytes.size() > (1u << 30) ? 1u << 30 : static_cast<unsigned>(bytes.size());
        const int written = ::_write(fd, bytes.data(), chunk);
        if (written < 0) {
            reason = std::strerror(errno);
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// argv holds the arguments in the ANSI code page, which loses what it cannot
// show; the wide command line has them all.
std::vector<std::string> CommandLineArguments(int, char**) {
    std::vector<std::string> arguments;
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (wide == nullptr) {
        return arguments;
    }
    for (int i = 1; i < count; ++i) {
        const std::wstring_view arg = wide[i];
        arguments.push_back(FsBytesFromUtf16(std::u16string(arg.begin(), arg.end())));
    }
    ::LocalFree(wide);
    return arguments;
}
