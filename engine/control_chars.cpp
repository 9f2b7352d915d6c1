// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
#include "engine/control_chars.h"

#include "engine/utf.h"

namespace {

// Sorts characters into the kinds that steer a display, and writes text with those replaced by
// escapes. NeedsEscapes and AppendEscapedText both step through the UTF-16 with CharacterAt and
// ask Escaped, so they agree on what must change. Plain runs go out through AppendFsBytes in one
// piece, with the escapes appended between them.
bool IsHigh(char16_t unit) {
    return (unit & 0xFC00) == 0xD800;
}
bool IsLow(char16_t unit) {
    return (unit & 0xFC00) == 0xDC00;
}

// How many units the character at text[i] takes, 1 or 2, and its value; a
// lone surrogate is a character of one unit here.
std::size_t CharacterAt(std::u16string_view text, std::size_t i, char32_t& character) {
    // The size check precedes the read of text[i + 1], so a high half at the end counts as lone.
    // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
    if (IsHigh(text[i]) && i + 1 < text.size() && IsLow(text[i + 1])) {
        character = 0x10000 + ((static_cast<char32_t>(text[i]) - 0xD800) << 10) +
                    (static_cast<char32_t>(text[i + 1]) - 0xDC00);
        return 2;
    }
    character = text[i];
    return 1;
}

// prefix, then value in digits hexadecimal digits.
void AppendHex(std::string& out, const char* prefix, char32_t value, int digits) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    out += prefix;
    // Highest digit first: for four digits the shifts are 12, 8, 4, 0, so 0x202E comes out as
    // 202E.
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) {
        out += kHex[(value >> shift) & 0xF];
    }
}

// ControlKindOf gives None for surrogates, so they are tested here; CharacterAt yields one only
// when it is lone.
bool Escaped(char32_t character) {
    return ControlKindOf(character) != ControlKind::None ||
           (character >= 0xD800 && character <= 0xDFFF);
}

} // namespace

ControlKind ControlKindOf(char32_t character) {
    if (character < 0x20 || character == 0x7F) {
        return ControlKind::Ascii;
    }
    if (character < 0x80) {
        return ControlKind::None;
    }
    if (character <= 0x9F) {
        return ControlKind::C1;
    }
    if (character == 0x2028 || character == 0x2029) {
        return ControlKind::Separator;
    }
    // The name table is also the test, so a control added there is escaped too.
    return BidiControlName(character) != nullptr ? ControlKind::Bidi : ControlKind::None;
}

const char* BidiControlName(char32_t character) {
    switch (character) {
    case 0x061C:
        return "ALM";
    case 0x200E:
        return "LRM";
    case 0x200F:
        return "RLM";
    case 0x202A:
        return "LRE";
    case 0x202B:
        return "RLE";
    case 0x202C:
        return "PDF";
    case 0x202D:
        return "LRO";
    case 0x202E:
        return "RLO";
    case 0x2066:
        return "LRI";
    case 0x2067:
        return "RLI";
    case 0x2068:
        return "FSI";
    case 0x2069:
        return "PDI";
    default:
        return nullptr;
    }
}

bool NeedsEscapes(std::u16string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        char32_t character = 0;
        i += CharacterAt(text, i, character);
        if (Escaped(character)) {
            return true;
        }
    }
    return false;
}

void AppendEscapedText(std::string& out, std::u16string_view text) {
    std::size_t plain = 0; // the start of the run not yet appended
    for (std::size_t i = 0; i < text.size();) {
        char32_t character = 0;
        const std::size_t units = CharacterAt(text, i, character);
        if (!Escaped(character)) {
            i += units;
            continue;
        }
        // The plain run before this character must go out first to keep the order.
        AppendFsBytes(out, text.substr(plain, i - plain));
        const bool lone = character >= 0xD800 && character <= 0xDFFF;
        // Stays -1 unless a lone surrogate stands for a raw byte, which then takes the \x form
        // below.
        const int byte = lone ? EscapedFsByte(static_cast<char16_t>(character)) : -1;
        if (character == u'\n') {
            out += "\\n";
        } else if (character == u'\t') {
            out += "\\t";
        } else if (character < 0x80 || byte >= 0) {
            AppendHex(out, "\\x", byte >= 0 ? static_cast<char32_t>(byte) : character, 2);
        } else {
            // Four digits suffice, as nothing Escaped accepts lies above 0xDFFF.
            AppendHex(out, "\\u", character, 4);
        }
        i += units;
        plain = i;
    }
    // The run after the last escape, or the whole text when nothing was escaped.
    AppendFsBytes(out, text.substr(plain));
}
