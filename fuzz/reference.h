// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// Plain, obviously correct models of the engine's text rules, for the fuzz targets to compare with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Each model is written the slow, direct way, so that a disagreement points
// at the engine rather than at the model:
//
//   ReferenceMatch(u"abcb", u"a*bc", false)   == false  (dynamic programming)
//   ReferenceDecode("caf\xE9", ByteEscape::Surrogate) == u"caf\xDCE9"
//   ReferenceDecode("caf\xE9", ByteEscape::SameValue) == u"caf\u00E9"
namespace fuzzref {

// Whether name[0, i) matches pattern[0, j), for every i and j, one row at a
// time. A high surrogate followed by a low one is one character, which only
// a pair of the name can match. With ignoreCase two characters are equal when
// towlower() of each gives the same value under the process locale; a lone
// surrogate equals only itself.
bool ReferenceMatch(std::u16string_view name, std::u16string_view pattern, bool ignoreCase);

// How a byte that starts no valid UTF-8 sequence is decoded.
enum class ByteEscape {
    Surrogate, // file names: U+DC00 + byte
    SameValue, // text files: the character of the byte's value
};

// Strict UTF-8: no overlong forms, no encoded surrogates, nothing above
// U+10FFFF. Decoding resumes one byte after each byte it escapes.
std::u16string ReferenceDecode(std::string_view bytes, ByteEscape escape);

// The inverse for file names: U+DC80..U+DCFF on its own becomes its byte,
// any other lone surrogate its three-byte form, a pair its four-byte form.
std::string ReferenceEncode(std::u16string_view text);

// Whether text is well-formed UTF-16 (every surrogate in a proper pair).
bool IsWellFormedUtf16(std::u16string_view text);

// Aborts, so that libFuzzer keeps the input, after printing what failed and
// the code units of up to two strings involved, when ok is false.
void Expect(bool ok, const char* what, std::u16string_view first = {},
            std::u16string_view second = {});

// The units of raw fuzz bytes, two little-endian bytes each; an odd last
// byte is dropped.
std::u16string UnitsFromBytes(const std::uint8_t* data, std::size_t size);

} // namespace fuzzref
