// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
#include "engine/wildcard.h"

#include <array>
#include <cstdint>

#include "engine/case_fold.h"

namespace {

bool IsSurrogate(char16_t unit) {
    return (unit & 0xF800) == 0xD800;
}
bool IsHigh(char16_t unit) {
    return (unit & 0xFC00) == 0xD800;
}
bool IsLow(char16_t unit) {
    return (unit & 0xFC00) == 0xDC00;
}
char32_t PairValue(char16_t high, char16_t low) {
    return 0x10000 + ((static_cast<char32_t>(high) - 0xD800) << 10) +
           (static_cast<char32_t>(low) - 0xDC00);
}

// No fold at all: units match only themselves.
struct CNoFold {};

// How many units of the name match the pattern's character: 2 for a
// surrogate pair on both sides that folds alike, 1 for a unit, 0 when they
// differ. n0 and p0 are the first units, and n1 and p1 point at the units
// after them, read only past ASCII (where the string ends, at a NUL).
// Each pattern character matches a fixed number of units wherever it is
// tried, which keeps the single backtrack below sound.
std::size_t SameCharacter(const CNoFold&, char16_t n0, char16_t p0, const char16_t*,
                          const char16_t*) {
    return n0 == p0 ? 1 : 0;
}

// Past ASCII: a pair against a pair by their folds, other units by theirs,
// and a lone surrogate only against itself.
std::size_t SameBeyondAscii(const CCaseFold& fold, char16_t n0, char16_t n1, char16_t p0,
                            char16_t p1) {
    if (!IsSurrogate(n0) && !IsSurrogate(p0)) {
        return fold.Fold(n0) == fold.Fold(p0) ? 1 : 0;
    }
    if (IsHigh(p0) && IsLow(p1)) {
        if (!IsHigh(n0) || !IsLow(n1)) {
            return 0;
        }
        return (n0 == p0 && n1 == p1) || fold.FoldCharacter(PairValue(n0, n1)) ==
                                             fold.FoldCharacter(PairValue(p0, p1))
                   ? 2
                   : 0;
    }
    return n0 == p0 ? 1 : 0;
}

// Nearly every unit is ASCII, which takes the first two tests alone.
std::size_t SameCharacter(const CCaseFold& fold, char16_t n0, char16_t p0, const char16_t* n1,
                          const char16_t* p1) {
    if (n0 == p0 && !IsHigh(p0)) {
        return 1;
    }
    if (((n0 | p0) & 0xFF80) == 0) {
        return fold.Fold(n0) == fold.Fold(p0) ? 1 : 0;
    }
    return SameBeyondAscii(fold, n0, *n1, p0, *p1);
}

// The first unit from n on where the pattern's ordinary unit could match,
// or the end.
const char16_t* SkipToUnit(const CNoFold&, const char16_t* n, char16_t unit) {
    while (*n != u'\0' && *n != unit) {
        ++n;
    }
    return n;
}

const char16_t* SkipToUnit(const CCaseFold& fold, const char16_t* n, char16_t unit) {
    if (IsSurrogate(unit)) {
        // A pair may fold to one whose first half differs: no skipping.
        return n;
    }
    // A surrogate of the name folds to itself, which no other unit's fold
    // equals, so it is passed over as it should be.
    const std::uint32_t folded = fold.Fold(unit);
    while (*n != u'\0' && *n != unit && fold.Fold(*n) != folded) {
        ++n;
    }
    return n;
}

// One instance per fold keeps the test for the mode out of the inner loop.
template <class TFold>
bool Match(const TFold& fold, const char16_t* name, const char16_t* pattern) {
    const char16_t* n = name;
    const char16_t* p = pattern;
    const char16_t* starP = nullptr;
    const char16_t* starN = nullptr;

    std::size_t step = 0;
    while (*n != u'\0') {
        if (*p == u'*') {
            ++p;
            if (*p == u'\0') {
                return true;
            }
            starP = p;
            starN = n + 1;
        } else if (*p == u'?') {
            ++n;
            ++p;
        } else if (*p != u'\0' && (step = SameCharacter(fold, *n, *p, n + 1, p + 1)) != 0) {
            n += step;
            p += step;
        } else {
            if (starP == nullptr) {
                return false;
            }
            // Let the last asterisk absorb one more unit and retry. Each
            // retry fails at once where the name cannot match the unit after
            // the asterisk, so those are skipped in one tight loop.
            n = starN;
            p = starP;
            if (*p != u'*' && *p != u'?') {
                n = SkipToUnit(fold, n, *p);
            }
            starN = n + 1;
        }
    }
    while (*p == u'*') {
        ++p;
    }
    return *p == u'\0';
}

} // namespace

bool MatchWildcard(const char16_t* name, const char16_t* pattern, const CCaseFold* fold) {
    return fold != nullptr ? Match(*fold, name, pattern) : Match(CNoFold{}, name, pattern);
}

bool MatchAny(const StringList& patterns, const std::u16string& name, const CCaseFold* fold) {
    for (std::u16string_view pattern : patterns) {
        if (MatchWildcard(name.c_str(), pattern.data(), fold)) {
            return true;
        }
    }
    return false;
}

// Nearly every unit of a name is ASCII, and asking the C library for each of
// them cost four times what fnmatch spends on a name.
CCaseFold::CCaseFold() {
    for (std::size_t unit = 0; unit < m_arrTable.size(); ++unit) {
        m_arrTable[unit] = m_locale.FoldCharacter(static_cast<char32_t>(unit));
    }
}

std::uint32_t CCaseFold::FoldBeyondAscii(char16_t unit) const {
    return IsSurrogate(unit) ? unit : m_locale.FoldCharacter(unit);
}

std::uint32_t CCaseFold::FoldCharacter(char32_t character) const {
    return character < m_arrTable.size() ? m_arrTable[character]
                                         : m_locale.FoldCharacter(character);
}

bool CCaseFold::StartsWith(std::u16string_view text, std::u16string_view prefix) const {
    static constexpr char16_t kEnd = u'\0';
    const auto after = [](std::u16string_view s, std::size_t i) {
        return i + 1 < s.size() ? &s[i + 1] : &kEnd;
    };
    for (std::size_t i = 0; i < prefix.size();) {
        if (i >= text.size()) {
            return false;
        }
        const std::size_t step =
            SameCharacter(*this, text[i], prefix[i], after(text, i), after(prefix, i));
        if (step == 0) {
            return false;
        }
        i += step;
    }
    return true;
}

void SplitPatterns(StringList& out, std::u16string_view text) {
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(u';', start);
        if (end == std::u16string_view::npos) {
            end = text.size();
        }
        if (end > start) {
            out.Append(text.substr(start, end - start));
        }
        start = end + 1;
    }
}
