// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
#include "app/framework/display_text.h"

#include <algorithm>
#include <iterator>

#include "app/framework/list_rows.h"

namespace {

constexpr const char16_t* kControlNames[] = {
    u"NUL", u"SOH", u"STX", u"ETX", u"EOT", u"ENQ", u"ACK", u"BEL", u"BS",  u"HT",  u"LF",
    u"VT",  u"FF",  u"CR",  u"SO",  u"SI",  u"DLE", u"DC1", u"DC2", u"DC3", u"DC4", u"NAK",
    u"SYN", u"ETB", u"CAN", u"EM",  u"SUB", u"ESC", u"FS",  u"GS",  u"RS",  u"US"};

// A run of code points that would not show as themselves, with its stand-in:
// the name in angle brackets, or the code itself (u"<U+FE0F>") where the run
// has no short name. Sorted by first, runs apart.
struct StandIn {
    char32_t first;
    char32_t last;
    const char16_t* pszName;
};

constexpr StandIn kStandIns[] = {
    {0x007F, 0x007F, u"DEL"},
    {0x0080, 0x009F, nullptr},   // C1 CONTROLS
    {0x00AD, 0x00AD, u"SHY"},    // SOFT HYPHEN
    {0x034F, 0x034F, u"CGJ"},    // COMBINING GRAPHEME JOINER
    {0x061C, 0x061C, u"ALM"},    // ARABIC LETTER MARK
    {0x180B, 0x180D, nullptr},   // MONGOLIAN FREE VARIATION SELECTOR ONE..THREE
    {0x180F, 0x180F, nullptr},   // MONGOLIAN FREE VARIATION SELECTOR FOUR
    {0x200B, 0x200B, u"ZWSP"},   // ZERO WIDTH SPACE
    {0x200C, 0x200C, u"ZWNJ"},   // ZERO WIDTH NON-JOINER
    {0x200D, 0x200D, u"ZWJ"},    // ZERO WIDTH JOINER
    {0x200E, 0x200E, u"LRM"},    // LEFT-TO-RIGHT MARK
    {0x200F, 0x200F, u"RLM"},    // RIGHT-TO-LEFT MARK
    {0x2028, 0x2029, nullptr},   // LINE SEPARATOR, PARAGRAPH SEPARATOR
    {0x202A, 0x202A, u"LRE"},    // LEFT-TO-RIGHT EMBEDDING
    {0x202B, 0x202B, u"RLE"},    // RIGHT-TO-LEFT EMBEDDING
    {0x202C, 0x202C, u"PDF"},    // POP DIRECTIONAL FORMATTING
    {0x202D, 0x202D, u"LRO"},    // LEFT-TO-RIGHT OVERRIDE
    {0x202E, 0x202E, u"RLO"},    // RIGHT-TO-LEFT OVERRIDE
    {0x2060, 0x2060, u"WJ"},     // WORD JOINER
    {0x2061, 0x2064, nullptr},   // FUNCTION APPLICATION, INVISIBLE TIMES, INVISIBLE
                                 // SEPARATOR, INVISIBLE PLUS
    {0x2066, 0x2066, u"LRI"},    // LEFT-TO-RIGHT ISOLATE
    {0x2067, 0x2067, u"RLI"},    // RIGHT-TO-LEFT ISOLATE
    {0x2068, 0x2068, u"FSI"},    // FIRST STRONG ISOLATE
    {0x2069, 0x2069, u"PDI"},    // POP DIRECTIONAL ISOLATE
    {0xFE00, 0xFE0F, nullptr},   // VARIATION SELECTOR-1..16
    {0xFEFF, 0xFEFF, u"BOM"},    // ZERO WIDTH NO-BREAK SPACE (BYTE ORDER MARK)
    {0xE0001, 0xE0001, nullptr}, // LANGUAGE TAG
    {0xE0020, 0xE007F, nullptr}, // TAG SPACE..CANCEL TAG
    {0xE0100, 0xE01EF, nullptr}, // VARIATION SELECTOR-17..256
};

constexpr char16_t kEllipsis = 0x2026;

bool IsHigh(char16_t c) {
    return c >= 0xD800 && c < 0xDC00;
}
bool IsLow(char16_t c) {
    return c >= 0xDC00 && c < 0xE000;
}

// The stand-in of code point c, null for one that shows as itself.
const StandIn* StandInOf(char32_t c) {
    if (c < 0x7F) {
        return nullptr;
    }
    const auto* pIt = std::upper_bound(std::begin(kStandIns), std::end(kStandIns), c,
                                       [](char32_t v, const StandIn& s) { return v < s.first; });
    if (pIt == std::begin(kStandIns) || std::prev(pIt)->last < c) {
        return nullptr;
    }
    return std::prev(pIt);
}

// The code point at text[i] and how many units it takes; a lone surrogate
// (an undecodable byte) is returned as itself, one unit.
char32_t CodePointAt(std::u16string_view text, std::size_t i, std::size_t& nUnits) {
    const char16_t c = text[i];
    nUnits = 1;
    if (IsHigh(c) && i + 1 < text.size() && IsLow(text[i + 1])) {
        nUnits = 2;
        return 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (text[i + 1] - 0xDC00);
    }
    return c;
}

bool ShowsAsItself(char32_t c) {
    if (c < 0x20) {
        return false;
    }
    if (c < 0x7F) {
        return true;
    }
    return c < 0xD800 || c >= 0xE000 ? StandInOf(c) == nullptr : false;
}

void AppendCode(std::u16string& out, char32_t c) {
    static constexpr char16_t kHex[] = u"0123456789ABCDEF";
    out += u"<U+";
    const int nDigits = c > 0xFFFF ? 5 : 4;
    for (int shift = (nDigits - 1) * 4; shift >= 0; shift -= 4) {
        out += kHex[(c >> shift) & 0xF];
    }
    out += u'>';
}

} // namespace

bool NeedsSafeDisplay(std::u16string_view text) {
    if (text.size() > kMaxShownUnits) {
        return true;
    }
    for (std::size_t i = 0, nUnits = 0; i < text.size(); i += nUnits) {
        if (!ShowsAsItself(CodePointAt(text, i, nUnits))) {
            return true;
        }
    }
    return false;
}

std::u16string SafeDisplayText(std::u16string_view text) {
    const bool bCut = text.size() > kMaxShownUnits;
    if (bCut) {
        // Never half a surrogate pair.
        const std::size_t nKeep =
            IsHigh(text[kMaxShownUnits - 1]) ? kMaxShownUnits - 1 : kMaxShownUnits;
        text = text.substr(0, nKeep);
    }
    std::u16string out;
    out.reserve(text.size() + 1);
    for (std::size_t i = 0, nUnits = 0; i < text.size(); i += nUnits) {
        const char32_t c = CodePointAt(text, i, nUnits);
        if (ShowsAsItself(c)) {
            out.append(text, i, nUnits);
        } else if (c < 0x20) {
            out += u'<';
            out += kControlNames[c];
            out += u'>';
        } else if (c >= 0xD800 && c < 0xE000) {
            out += char16_t{0xFFFD};
        } else if (const StandIn* pStandIn = StandInOf(c); pStandIn->pszName != nullptr) {
            out += u'<';
            out += pStandIn->pszName;
            out += u'>';
        } else {
            AppendCode(out, c);
        }
    }
    if (bCut) {
        out += kEllipsis;
    }
    return out;
}

std::u16string ShownCellText(const CListRows& rows, int nRow, int nCol) {
    std::u16string text = rows.TextPrefix(nRow, nCol, kMaxShownUnits + 1);
    return NeedsSafeDisplay(text) ? SafeDisplayText(text) : text;
}
