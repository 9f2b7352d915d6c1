// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
#include "engine/wildcard.h"

#include <array>
#include <cstdint>
#include <type_traits>

#include "engine/case_fold.h"

namespace {

constexpr std::size_t kTableUnits = 128;
using FoldTable = std::array<std::uint32_t, kTableUnits>;

// The locale every process starts in, where only A to Z fold.
constexpr FoldTable CLocaleFolds() {
    FoldTable table{};
    for (std::uint32_t unit = 0; unit < kTableUnits; ++unit) {
        table[unit] = unit >= 'A' && unit <= 'Z' ? unit + ('a' - 'A') : unit;
    }
    return table;
}

// Nearly every unit of a name is ASCII, and asking the C library for each of
// them cost four times what fnmatch spends on a name.
FoldTable g_arrFolds = CLocaleFolds();

bool IsSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDFFF;
}

// The case fold of a unit outside the table under the process locale. A
// surrogate is half of a character, so it has no case of its own and stays
// as it is.
std::uint32_t FoldBeyondTable(char16_t unit) {
    if (IsSurrogate(unit)) {
        return unit;
    }
    return FoldUnitByLocale(unit);
}

// The process's fold: the table and the process locale.
struct CProcessFold {
    std::uint32_t operator()(char16_t unit) const {
        return unit < kTableUnits ? g_arrFolds[unit] : FoldBeyondTable(unit);
    }
};

// A walk's own fold.
struct COwnFold {
    const CCaseFold* pFold;
    std::uint32_t operator()(char16_t unit) const { return pFold->Fold(unit); }
};

// No fold at all: units match only themselves.
struct CNoFold {};

template <class TFold> bool SameUnit(const TFold& fold, char16_t nameUnit, char16_t patternUnit) {
    if (nameUnit == patternUnit) {
        return true;
    }
    if constexpr (!std::is_same_v<TFold, CNoFold>) {
        return fold(nameUnit) == fold(patternUnit);
    }
    return false;
}

// The first unit from n on that matches the ordinary unit, or the end.
template <class TFold>
const char16_t* SkipToUnit(const TFold& fold, const char16_t* n, char16_t unit) {
    if constexpr (!std::is_same_v<TFold, CNoFold>) {
        const std::uint32_t folded = fold(unit);
        while (*n != u'\0' && *n != unit && fold(*n) != folded) {
            ++n;
        }
    } else {
        while (*n != u'\0' && *n != unit) {
            ++n;
        }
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
        } else if (*p != u'\0' && SameUnit(fold, *n, *p)) {
            ++n;
            ++p;
        } else {
            if (starP == nullptr) {
                return false;
            }
            // Let the last asterisk absorb one more character and retry. Each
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

bool MatchWildcard(const char16_t* name, const char16_t* pattern, bool ignoreCase) {
    return ignoreCase ? Match(CProcessFold{}, name, pattern) : Match(CNoFold{}, name, pattern);
}

bool MatchWildcard(const char16_t* name, const char16_t* pattern, const CCaseFold* fold) {
    return fold != nullptr ? Match(COwnFold{fold}, name, pattern) : Match(CNoFold{}, name, pattern);
}

bool MatchAny(const StringList& patterns, const std::u16string& name, bool ignoreCase) {
    for (std::u16string_view pattern : patterns) {
        if (MatchWildcard(name.c_str(), pattern.data(), ignoreCase)) {
            return true;
        }
    }
    return false;
}

bool MatchAny(const StringList& patterns, const std::u16string& name, const CCaseFold* fold) {
    for (std::u16string_view pattern : patterns) {
        if (MatchWildcard(name.c_str(), pattern.data(), fold)) {
            return true;
        }
    }
    return false;
}

CCaseFold::CCaseFold() {
    for (std::size_t unit = 0; unit < m_arrTable.size(); ++unit) {
        m_arrTable[unit] = m_locale.FoldUnit(static_cast<char16_t>(unit));
    }
}

std::uint32_t CCaseFold::Fold(char16_t unit) const {
    if (unit < m_arrTable.size()) {
        return m_arrTable[unit];
    }
    return IsSurrogate(unit) ? unit : m_locale.FoldUnit(unit);
}

void RefreshCaseFold() {
    for (std::size_t unit = 0; unit < kTableUnits; ++unit) {
        g_arrFolds[unit] = FoldUnitByLocale(static_cast<char16_t>(unit));
    }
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
