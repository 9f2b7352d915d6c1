// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
#include <windows.h>
// windows.h first: shellapi.h builds on it.
#include <shellapi.h>

#include "cli/output.h"
#include "engine/system_error_win32.h"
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
        if (::WriteConsoleW(console, left.data(), chunk, &written, nullptr) == FALSE) {
            reason = SystemErrorText(::GetLastError());
            return false;
        }
        if (written == 0) {
            // Success with nothing taken would loop for ever.
            reason = SystemErrorText(ERROR_WRITE_FAULT);
            return false;
        }
        left.remove_prefix(written);
    }
    return true;
}

} // namespace

// Pipes and files by WriteFile itself, in binary, so that the bytes go out
// exactly as given and a failure is the system's own error: the C runtime
// would map it to an errno first, and a reader that went away
// (ERROR_NO_DATA) would read "Invalid argument". With no signal to end the
// process, that reader is an error like any other, as on Linux where SIGPIPE
// is ignored: one line, status 1.
bool WriteStream(StdStream stream, std::string_view bytes, std::string& reason) {
    HANDLE handle = ::GetStdHandle(stream == StdStream::Out ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
        // No stream at all; INVALID_HANDLE_VALUE would name the process.
        reason = SystemErrorText(ERROR_INVALID_HANDLE);
        return false;
    }
    DWORD mode = 0;
    if (::GetConsoleMode(handle, &mode)) {
        return WriteConsole(handle, bytes, reason);
    }
    while (!bytes.empty()) {
        const DWORD chunk = bytes.size() > (1u << 30) ? 1u << 30 : static_cast<DWORD>(bytes.size());
        DWORD written = 0;
        if (::WriteFile(handle, bytes.data(), chunk, &written, nullptr) == FALSE) {
            reason = SystemErrorText(::GetLastError());
            return false;
        }
        bytes.remove_prefix(written);
    }
    return true;
}

bool IsTerminal(StdStream stream) {
    DWORD mode = 0;
    return ::GetConsoleMode(
               ::GetStdHandle(stream == StdStream::Out ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE),
               &mode) != FALSE;
}

std::string EmptyPathReason() {
    const DWORD attributes = ::GetFileAttributesW(L"");
    return SystemErrorText(attributes == INVALID_FILE_ATTRIBUTES ? ::GetLastError()
                                                                 : ERROR_PATH_NOT_FOUND);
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
