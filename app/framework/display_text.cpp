// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
#include "app/framework/display_text.h"

namespace {

constexpr const char16_t* kControlNames[] = {
    u"NUL", u"SOH", u"STX", u"ETX", u"EOT", u"ENQ", u"ACK", u"BEL", u"BS",  u"HT",  u"LF",
    u"VT",  u"FF",  u"CR",  u"SO",  u"SI",  u"DLE", u"DC1", u"DC2", u"DC3", u"DC4", u"NAK",
    u"SYN", u"ETB", u"CAN", u"EM",  u"SUB", u"ESC", u"FS",  u"GS",  u"RS",  u"US"};

bool IsHigh(char16_t c) {
    return c >= 0xD800 && c < 0xDC00;
}
bool IsLow(char16_t c) {
    return c >= 0xDC00 && c < 0xE000;
}

// The name a bidirectional control shows as, null for any other character.
const char16_t* BidiControlName(char16_t c) {
    switch (c) {
    case 0x061C:
        return u"ALM";
    case 0x200E:
        return u"LRM";
    case 0x200F:
        return u"RLM";
    case 0x202A:
        return u"LRE";
    case 0x202B:
        return u"RLE";
    case 0x202C:
        return u"PDF";
    case 0x202D:
        return u"LRO";
    case 0x202E:
        return u"RLO";
    case 0x2066:
        return u"LRI";
    case 0x2067:
        return u"RLI";
    case 0x2068:
        return u"FSI";
    case 0x2069:
        return u"PDI";
    default:
        return nullptr;
    }
}

bool ShowsAsCode(char16_t c) {
    return (c >= 0x80 && c <= 0x9F) || c == 0x2028 || c == 0x2029;
}

// A surrogate pair shows as it is; either half alone does not.
bool IsLoneSurrogate(std::u16string_view text, std::size_t i) {
    const char16_t c = text[i];
    if (IsHigh(c)) {
        return i + 1 >= text.size() || !IsLow(text[i + 1]);
    }
    return IsLow(c) && (i == 0 || !IsHigh(text[i - 1]));
}

bool ShowsAsItself(std::u16string_view text, std::size_t i) {
    const char16_t c = text[i];
    if (c < 0x20 || c == 0x7F) {
        return false;
    }
    if (c < 0x80) {
        return true;
    }
    return !ShowsAsCode(c) && BidiControlName(c) == nullptr && !IsLoneSurrogate(text, i);
}

} // namespace

bool NeedsSafeDisplay(std::u16string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!ShowsAsItself(text, i)) {
            return true;
        }
    }
    return false;
}

std::u16string SafeDisplayText(std::u16string_view text) {
    static constexpr char16_t kHex[] = u"0123456789ABCDEF";
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (ShowsAsItself(text, i)) {
            out += c;
        } else if (c < 0x20 || c == 0x7F) {
            out += u'<';
            out += c == 0x7F ? u"DEL" : kControlNames[c];
            out += u'>';
        } else if (const char16_t* pszName = BidiControlName(c)) {
            out += u'<';
            out += pszName;
            out += u'>';
        } else if (ShowsAsCode(c)) {
            out += u"<U+";
            for (int shift = 12; shift >= 0; shift -= 4) {
                out += kHex[(c >> shift) & 0xF];
            }
            out += u'>';
        } else {
            out += char16_t{0xFFFD};
        }
    }
    return out;
}
