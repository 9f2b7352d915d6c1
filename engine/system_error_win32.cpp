// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
#include "engine/system_error_win32.h"

#include <string_view>
#include <windows.h>

namespace {

// Turns a Windows error code into a message: the system's text is fetched as UTF-16, converted to
// UTF-8 and trimmed. The conversion calls the same function twice, first without a buffer to learn
// the byte count, then to fill a string of that size.
std::string Utf8(std::wstring_view text) {
    std::string bytes;
    if (text.empty()) {
        return bytes;
    }
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                           nullptr, 0, nullptr, nullptr);
    bytes.resize(static_cast<std::size_t>(size));
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(),
                          size, nullptr, nullptr);
    return bytes;
}

} // namespace

std::string SystemErrorText(unsigned long code) {
    wchar_t* text = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    // The text must be copied before LocalFree, as FormatMessageW allocated it; on failure the
    // length is 0 and text is not read.
    std::string message = length != 0 ? Utf8(std::wstring_view(text, length)) : std::string();
    ::LocalFree(text);
    // Trims any mix of these characters: "Denied. \r\n" becomes "Denied".
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                                message.back() == ' ' || message.back() == '.')) {
        message.pop_back();
    }
    // Text that was nothing but trimmed characters also falls back to the number.
    return message.empty() ? "Error " + std::to_string(code) : message;
}
