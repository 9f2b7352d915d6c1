// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// Wildcard matching of names against patterns, and pattern lists.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/case_fold.h"
#include "engine/string_list.h"

// The case fold of a walk, a dialog's type-ahead or a test: characters as the
// user's default locale (CUserLocale) folds them, ASCII from a table of its
// own, every other plane asked of that locale. Making one changes nothing
// process-wide, so two walks on two threads each fold by their own, and
// neither disturbs the other. Used from one thread at a time.
//
// A surrogate pair is one character and folds as one: U+10400 (two units,
// D801 DC00) folds to U+10428. A surrogate that is not half of a pair (an
// undecodable byte) has no case and stays itself.
//
//   CCaseFold fold;                               // as the user's locale folds
//   fold.StartsWith(u"Readme.txt", u"READ")  == true
class CCaseFold {
public:
    CCaseFold();
    CCaseFold(const CCaseFold&) = delete;
    CCaseFold& operator=(const CCaseFold&) = delete;

    // The folded form of a character of the Basic Multilingual Plane; a
    // surrogate unit stays as it is.
    std::uint32_t Fold(char16_t unit) const {
        return unit < m_arrTable.size() ? m_arrTable[unit] : FoldBeyondAscii(unit);
    }
    // The folded form of any character, a code point.
    std::uint32_t FoldCharacter(char32_t character) const;

    // Whether text begins with prefix, each character compared by its fold.
    bool StartsWith(std::u16string_view text, std::u16string_view prefix) const;

private:
    std::uint32_t FoldBeyondAscii(char16_t unit) const;

    CUserLocale m_locale;
    std::array<std::uint32_t, 128> m_arrTable{};
};

// Matches a NUL-terminated name against a NUL-terminated pattern. '*' matches
// any run of code units, the empty run included; '?' matches exactly one
// UTF-16 code unit; every other unit, '.' included, matches itself. There is
// no escape, no character class, and no special meaning for a leading dot or
// for the path separator.
//
// With a fold, characters compare equal when the fold gives them the same
// form; '*' and '?' keep their meaning. In Turkish 'I' folds to U+0131 and so
// does not match 'i'. A surrogate pair of the pattern is one character, and
// matches a pair of the name that folds alike; a lone surrogate matches only
// itself. With no fold (nullptr) every unit matches only itself.
//
// A single-backtrack matcher: it remembers only the last '*', allocates
// nothing, never recurses, and takes at most name length × pattern length
// steps.
//
//   MatchWildcard(u"readme", u"*.*", nullptr)        == false  (no dot)
//   MatchWildcard(u"", u"**", nullptr)               == true
//   MatchWildcard(u"File.TXT", u"*.txt", &fold)      == true
//   MatchWildcard(u"File.TXT", u"*.txt", nullptr)    == false
//   a character outside the BMP is two units, so '?' alone does not match it.
bool MatchWildcard(const char16_t* name, const char16_t* pattern, const CCaseFold* fold);

// True as soon as one pattern of the list, tried in order, matches name;
// false for an empty list.
bool MatchAny(const StringList& patterns, const std::u16string& name, const CCaseFold* fold);

// Appends to out, in order, every maximal run of text that holds no ';'.
// Leading, trailing and repeated separators give no token, and nothing is
// trimmed: "*.cpp; *.h" gives "*.cpp" and " *.h". Does not clear out.
void SplitPatterns(StringList& out, std::u16string_view text);
