// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
#include "fuzz/reference.h"

#include <cstdio>
#include <cstdlib>
#include <cwctype>
#include <vector>

namespace fuzzref {

namespace {

bool IsContinuation(unsigned char byte) {
    return byte >= 0x80 && byte <= 0xBF;
}

// The length and code point of the valid sequence at the start of bytes, or
// 0 when none starts there. Written from the definition rather than from a
// table of lead bytes: the lead's high bits give the length, each following
// byte is 10xxxxxx, and the value must need that length (no overlong form),
// lie outside the surrogates and not pass U+10FFFF.
std::size_t DecodeOne(std::string_view bytes, char32_t& cp) {
    // Plain char may be signed, so bytes from 0x80 up go through unsigned char before the range
    // and mask tests. Reading at(0) needs a non-empty view, which the loop in ReferenceDecode
    // guarantees.
    const auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = at(0);
    std::size_t length = 0;
    if ((lead & 0x80) == 0x00)
        length = 1;
    else if ((lead & 0xE0) == 0xC0)
        length = 2;
    else if ((lead & 0xF0) == 0xE0)
        length = 3;
    else if ((lead & 0xF8) == 0xF0)
        length = 4;
    else
        return 0;
    // A sequence cut off by the end of the input counts as no sequence, so the caller escapes the
    // lead alone and then tries again at the bytes behind it.
    if (bytes.size() < length)
        return 0;
    // Indexed by length, which is 1 to 4 here; entry 0 is only padding. For E2 82 AC the lead
    // leaves 0x02, and the loop makes it 0x82 and then 0x20AC.
    const unsigned char leadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    char32_t value = lead & leadBits[length];
    for (std::size_t i = 1; i < length; ++i) {
        if (!IsContinuation(at(i)))
            return 0;
        value = (value << 6) | (at(i) & 0x3Fu);
    }
    // The length alone does not rule out overlong forms: C0 AF yields 0x2F, below the 0x80 a
    // two-byte form must reach, and is refused.
    const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < smallest[length] || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF)
        return 0;
    cp = value;
    return length;
}

// Takes surrogates as they come, without a check: ReferenceEncode relies on this to give a lone
// 0xD800 the form ED A0 80.
void AppendUtf8(std::string& out, char32_t cp) {
    const auto byte = [&](char32_t value) { out.push_back(static_cast<char>(value)); };
    if (cp < 0x80) {
        byte(cp);
    } else if (cp < 0x800) {
        byte(0xC0 | (cp >> 6));
        byte(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        byte(0xE0 | (cp >> 12));
        byte(0x80 | ((cp >> 6) & 0x3F));
        byte(0x80 | (cp & 0x3F));
    } else {
        byte(0xF0 | (cp >> 18));
        byte(0x80 | ((cp >> 12) & 0x3F));
        byte(0x80 | ((cp >> 6) & 0x3F));
        byte(0x80 | (cp & 0x3F));
    }
}

bool IsHigh(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLow(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}
// Both halves must have been tested by the caller, or the subtractions wrap. D801 DC00 gives
// 0x10000 + (1 << 10) + 0 = 0x10400.
char32_t PairValue(char16_t high, char16_t low) {
    return 0x10000 + ((char32_t{high} - 0xD800) << 10) + (char32_t{low} - 0xDC00);
}

} // namespace

bool ReferenceMatch(std::u16string_view name, std::u16string_view pattern, bool ignoreCase) {
    // The pattern as its characters: '*', '?', a surrogate pair (value above
    // 0xFFFF), or one unit.
    std::vector<char32_t> chars;
    for (std::size_t j = 0; j < pattern.size(); ++j) {
        if (IsHigh(pattern[j]) && j + 1 < pattern.size() && IsLow(pattern[j + 1])) {
            chars.push_back(PairValue(pattern[j], pattern[j + 1]));
            ++j;
        } else {
            chars.push_back(pattern[j]);
        }
    }
    const auto lower = [](char32_t c) { return std::towlower(static_cast<std::wint_t>(c)); };
    // Pairs arrive here already combined, so U+10400 and U+10428 can fold together, while a lone
    // half is kept away from towlower.
    const auto same = [&](char32_t a, char32_t b) {
        const bool surrogate = (a >= 0xD800 && a <= 0xDFFF) || (b >= 0xD800 && b <= 0xDFFF);
        return a == b || (ignoreCase && !surrogate && lower(a) == lower(b));
    };
    const std::size_t m = chars.size();
    // Rows i - 2, i - 1 and i of the table: whether name[0, i) matches the
    // first j characters.
    std::vector<char> before(m + 1, 0);
    std::vector<char> prev(m + 1, 0);
    std::vector<char> cur(m + 1, 0);
    prev[0] = 1;
    // Row 0 is the empty name, which only a pattern made up entirely of stars matches.
    for (std::size_t j = 1; j <= m; ++j)
        prev[j] = prev[j - 1] && chars[j - 1] == U'*';
    for (std::size_t i = 1; i <= name.size(); ++i) {
        const char16_t unit = name[i - 1];
        const bool pairEnds = i >= 2 && IsHigh(name[i - 2]) && IsLow(unit);
        const char32_t pair = pairEnds ? PairValue(name[i - 2], unit) : 0;
        // The rows are reused, so this cell may hold an old value; a non-empty name never matches
        // an empty pattern.
        cur[0] = 0;
        for (std::size_t j = 1; j <= m; ++j) {
            const char32_t p = chars[j - 1];
            // A star either matches nothing (cur[j - 1]) or takes one more unit (prev[j]). A
            // question mark takes one unit, not one character, so the name D83D DE00 needs two of
            // them. A pair in the pattern uses up two units, hence the look back to row i - 2.
            if (p == U'*')
                cur[j] = cur[j - 1] || prev[j];
            else if (p == U'?')
                cur[j] = prev[j - 1];
            else if (p > 0xFFFF)
                cur[j] = pairEnds && before[j - 1] && same(pair, p);
            else
                cur[j] = prev[j - 1] && same(unit, p);
        }
        // Rotates the three rows without copying. The oldest becomes cur, whose stale cells do no
        // harm because each is written before it is read.
        before.swap(prev);
        prev.swap(cur);
    }
    return prev[m] != 0;
}

std::u16string ReferenceDecode(std::string_view bytes, ByteEscape escape) {
    std::u16string out;
    std::size_t i = 0;
    while (i < bytes.size()) {
        char32_t cp = 0;
        const std::size_t length = DecodeOne(bytes.substr(i), cp);
        if (length == 0) {
            const auto byte = static_cast<unsigned char>(bytes[i]);
            // A byte below 0x80 always decodes, so only 0x80 to 0xFF get here and the surrogate
            // escapes stay within U+DC80..U+DCFF, the range ReferenceEncode turns back into bytes.
            out.push_back(
                static_cast<char16_t>(escape == ByteEscape::Surrogate ? 0xDC00 + byte : byte));
            ++i;
            continue;
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += length;
    }
    return out;
}

std::string ReferenceEncode(std::u16string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        // The pair test must come before the escape test: in D801 DC80 the low half belongs to
        // U+10480 and is not an escaped byte 0x80.
        if (IsHigh(unit) && i + 1 < text.size() && IsLow(text[i + 1])) {
            AppendUtf8(out, 0x10000 + ((char32_t{unit} - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else if (unit >= 0xDC80 && unit <= 0xDCFF) {
            out.push_back(static_cast<char>(unit - 0xDC00));
        } else {
            AppendUtf8(out, unit);
        }
    }
    return out;
}

// The UTF-16 round trip is checked only for text that passes here. Lone escapes can join up when
// encoded: DCC3 DCA9 becomes the bytes C3 A9, which decode to the single unit 00E9.
bool IsWellFormedUtf16(std::u16string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (IsHigh(text[i]) && i + 1 < text.size() && IsLow(text[i + 1]))
            ++i;
        else if (IsHigh(text[i]) || IsLow(text[i]))
            return false;
    }
    return true;
}

void Expect(bool ok, const char* what, std::u16string_view first, std::u16string_view second) {
    if (ok)
        return;
    std::fprintf(stderr, "mismatch: %s\n", what);
    // Units are printed in hex since they may be NULs or lone surrogates. An omitted second string
    // shows as [0].
    for (const std::u16string_view text : {first, second}) {
        std::fprintf(stderr, "  [%zu]", text.size());
        for (const char16_t unit : text)
            std::fprintf(stderr, " %04X", static_cast<unsigned>(unit));
        std::fprintf(stderr, "\n");
    }
    std::abort();
}

std::u16string UnitsFromBytes(const std::uint8_t* data, std::size_t size) {
    std::u16string out;
    out.reserve(size / 2);
    // Testing i + 1 < size, rather than i < size - 1, keeps an empty input from wrapping round.
    // The bytes 41 00 give the unit 0x0041.
    for (std::size_t i = 0; i + 1 < size; i += 2)
        out.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
    return out;
}

} // namespace fuzzref
