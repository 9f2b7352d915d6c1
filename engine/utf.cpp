// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
#include "engine/utf.h"

#include <cstdint>
#include <cstring>

namespace {

// Whether the fs bytes carry invalid bytes as escapes (names are bytes), or
// are generalised UTF-8 (names are UTF-16); set by the build.
constexpr bool kEscapedBytes = ZENDREL_FS_BYTES_ESCAPED != 0;

bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// The length of the valid UTF-8 sequence at bytes[i] (2 to 4), or 0 when the
// lead byte there does not start one. Strict: no overlong forms, nothing
// above U+10FFFF, and no encoded surrogates unless surrogates is set. Writes
// the code point to point.
std::size_t DecodeSequence(const unsigned char* bytes, std::size_t left, char32_t& point,
                           bool surrogates) {
    unsigned char lead = bytes[0];
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) {
            low = 0xA0;
        } else if (lead == 0xED && !surrogates) {
            high = 0x9F;
        }
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) {
            low = 0x90;
        } else if (lead == 0xF4) {
            high = 0x8F;
        }
    } else {
        return 0;
    }
    if (left < length || bytes[1] < low || bytes[1] > high) {
        return 0;
    }
    for (std::size_t i = 2; i < length; ++i) {
        if (!IsContinuation(bytes[i])) {
            return 0;
        }
    }
    char32_t value = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        value = (value << 6) | (bytes[i] & 0x3F);
    }
    point = value;
    return length;
}

// Appends the decoding of bytes to out; a byte outside any valid sequence
// becomes the unit invalidBase + byte.
void AppendDecoded(std::u16string& out, std::string_view bytes, char16_t invalidBase,
                   bool surrogates = false) {
    const std::size_t old = out.size();
    // Never more units than bytes: a four-byte sequence gives two units.
    out.resize(old + bytes.size());
    char16_t* dest = out.data() + old;
    const auto* src = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = bytes.size();
    std::size_t i = 0;
    while (i < size) {
        // Names are nearly always ASCII: copy runs of it without decoding.
        while (i < size && src[i] < 0x80) {
            *dest++ = src[i++];
        }
        if (i == size) {
            break;
        }
        char32_t point = 0;
        std::size_t length = DecodeSequence(src + i, size - i, point, surrogates);
        if (length == 0) {
            *dest++ = static_cast<char16_t>(invalidBase + src[i]);
            ++i;
        } else if (point >= 0x10000) {
            point -= 0x10000;
            *dest++ = static_cast<char16_t>(0xD800 + (point >> 10));
            *dest++ = static_cast<char16_t>(0xDC00 + (point & 0x3FF));
            i += length;
        } else {
            *dest++ = static_cast<char16_t>(point);
            i += length;
        }
    }
    out.resize(static_cast<std::size_t>(dest - out.data()));
}

bool IsHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

} // namespace

bool HasLoneSurrogate(std::u16string_view text) {
    // Nearly no text holds a surrogate at all: one pass over the whole text
    // that g++ vectorises settles that, and only the rest is paired up.
    const char16_t* const units = text.data();
    const std::size_t size = text.size();
    unsigned any = 0;
    for (std::size_t i = 0; i < size; ++i) {
        any |= (units[i] & 0xF800u) == 0xD800u ? 1u : 0u;
    }
    if (any == 0) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            ++i;
        } else if (IsHighSurrogate(text[i]) || IsLowSurrogate(text[i])) {
            return true;
        }
    }
    return false;
}

int EscapedFsByte(char16_t unit) {
    return kEscapedBytes && unit >= 0xDC80 && unit <= 0xDCFF ? unit - 0xDC00 : -1;
}

std::u16string Utf16FromFsBytes(std::string_view bytes) {
    std::u16string out;
    AppendDecoded(out, bytes, 0xDC00, !kEscapedBytes);
    return out;
}

void AppendUtf16FromFsBytes(std::u16string& out, std::string_view bytes) {
    AppendDecoded(out, bytes, 0xDC00, !kEscapedBytes);
}

std::u16string Utf16FromTextBytes(std::string_view bytes) {
    std::u16string out;
    AppendDecoded(out, bytes, 0);
    return out;
}

namespace {

// The UTF-8 of text, a lone surrogate as its three-byte form; with escapes,
// a unit U+DC80..U+DCFF is the byte it stands for instead.
char* Encode(std::u16string_view text, char* dest, bool escapes) {
    const char16_t* src = text.data();
    const char16_t* const end = src + text.size();
    // Nearly every path is ASCII: test the whole text, then narrow it in one
    // pass. g++ vectorises these whole-length loops; loops over fixed chunks
    // it left scalar.
    char16_t any = 0;
    for (const char16_t* p = src; p != end; ++p) {
        any |= *p;
    }
    if (any < 0x80) {
        const auto size = static_cast<std::size_t>(end - src);
        for (std::size_t i = 0; i < size; ++i) {
            dest[i] = static_cast<char>(src[i]);
        }
        return dest + size;
    }
    while (src != end) {
        if (*src < 0x80) {
            *dest++ = static_cast<char>(*src++);
            continue;
        }
        const char32_t unit = *src++;
        if (escapes && unit >= 0xDC80 && unit <= 0xDCFF) {
            // An escaped byte of a name that was not valid UTF-8.
            *dest++ = static_cast<char>(unit - 0xDC00);
            continue;
        }
        char32_t point = unit;
        if (IsHighSurrogate(static_cast<char16_t>(unit)) && src != end && IsLowSurrogate(*src)) {
            point = 0x10000 + ((unit - 0xD800) << 10) + (*src++ - 0xDC00u);
        }
        if (point < 0x800) {
            *dest++ = static_cast<char>(0xC0 | (point >> 6));
            *dest++ = static_cast<char>(0x80 | (point & 0x3F));
        } else if (point < 0x10000) {
            *dest++ = static_cast<char>(0xE0 | (point >> 12));
            *dest++ = static_cast<char>(0x80 | ((point >> 6) & 0x3F));
            *dest++ = static_cast<char>(0x80 | (point & 0x3F));
        } else {
            *dest++ = static_cast<char>(0xF0 | (point >> 18));
            *dest++ = static_cast<char>(0x80 | ((point >> 12) & 0x3F));
            *dest++ = static_cast<char>(0x80 | ((point >> 6) & 0x3F));
            *dest++ = static_cast<char>(0x80 | (point & 0x3F));
        }
    }
    return dest;
}

void AppendEncoded(std::string& out, std::u16string_view text, bool escapes) {
    const std::size_t old = out.size();
    out.resize(old + text.size() * kMaxBytesPerUnit);
    char* end = Encode(text, out.data() + old, escapes);
    out.resize(static_cast<std::size_t>(end - out.data()));
}

} // namespace

char* EncodeFsBytes(std::u16string_view text, char* dest) {
    return Encode(text, dest, kEscapedBytes);
}

void AppendFsBytes(std::string& out, std::u16string_view text) {
    AppendEncoded(out, text, kEscapedBytes);
}

char* EncodeGeneralisedUtf8(std::u16string_view text, char* dest) {
    return Encode(text, dest, false);
}

std::string GeneralisedUtf8FromUtf16(std::u16string_view text) {
    std::string out;
    AppendEncoded(out, text, false);
    return out;
}

std::u16string Utf16FromGeneralisedUtf8(std::string_view bytes) {
    std::u16string out;
    AppendDecoded(out, bytes, 0xDC00, true);
    return out;
}

std::string FsBytesFromUtf16(std::u16string_view text) {
    std::string out;
    AppendFsBytes(out, text);
    return out;
}
