// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// Conversions between bytes and the engine's UTF-16, in one place.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// File names are bytes on POSIX. They decode as UTF-8 (strictly: no overlong
// forms, no encoded surrogates, nothing above U+10FFFF), and each byte that is
// not part of a valid sequence becomes the lone surrogate U+DC00 + byte
// (U+DC80..U+DCFF). Encoding maps those back, so any byte string survives the
// round trip exactly:
//
//   Utf16FromFsBytes("caf\xC3\xA9") == u"caf\u00E9"
//   Utf16FromFsBytes("caf\xE9")     == u"caf\xDCE9"
//   FsBytesFromUtf16(Utf16FromFsBytes(b)) == b   for every b
//
// A lone surrogate outside U+DC80..U+DCFF (which no decoded name holds) is
// encoded as its three-byte form.
//
// On Windows, where names are UTF-16 already, the fs bytes are the
// generalised UTF-8 below instead, so that they name any file exactly there;
// the build chooses.
std::u16string Utf16FromFsBytes(std::string_view bytes);
std::string FsBytesFromUtf16(std::u16string_view text);
// Appends the encoding of text to out, for callers that build large buffers.
void AppendFsBytes(std::string& out, std::u16string_view text);
// Writes the encoding of text at dest and returns the end of what it wrote,
// for callers that manage their own buffer. dest must have room for
// kMaxBytesPerUnit * text.size() bytes (a pair of surrogates, two units,
// takes four).
inline constexpr std::size_t kMaxBytesPerUnit = 3;
char* EncodeFsBytes(std::u16string_view text, char* dest);
// Appends the decoding of bytes to out, for callers that reuse one string.
void AppendUtf16FromFsBytes(std::u16string& out, std::string_view bytes);
// The byte that a lone surrogate of decoded fs bytes stands for: 0x80..0xFF
// for U+DC80..U+DCFF where names are bytes (POSIX), else -1, and always -1
// on Windows, where a lone surrogate is a unit of the name itself.
int EscapedFsByte(char16_t unit);
// True when text holds a surrogate that is not half of a pair, so that
// standard UTF-8 cannot carry it. Such text still round-trips through the
// fs bytes when it came from them, but not in general: u"\xDCC3\xDCA9"
// encodes to "\xC3\xA9", which decodes as u"\u00E9".
bool HasLoneSurrogate(std::u16string_view text);

// Windows names are UTF-16 that may hold lone surrogates. Their bytes are
// generalised UTF-8: standard UTF-8, with each lone surrogate in the
// three-byte form a code point of its value would take, so the bytes still
// name the file exactly. Decoding takes those forms back (a byte outside any
// sequence becomes U+DC00 + byte, as above):
//
//   GeneralisedUtf8FromUtf16(u"a\xDC80") == "a\xED\xB2\x80"
//   Utf16FromGeneralisedUtf8(GeneralisedUtf8FromUtf16(t)) == t   for every t
char* EncodeGeneralisedUtf8(std::u16string_view text, char* dest);
std::string GeneralisedUtf8FromUtf16(std::u16string_view text);
std::u16string Utf16FromGeneralisedUtf8(std::string_view bytes);

// Text files (the self-test's) decode as UTF-8, and each byte that is not
// part of a valid sequence becomes the character of the same value
// (0xE9 -> U+00E9), as an 8-bit reader would show it.
std::u16string Utf16FromTextBytes(std::string_view bytes);
