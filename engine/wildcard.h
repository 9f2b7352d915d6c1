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

// Matches a NUL-terminated name against a NUL-terminated pattern. '*' matches
// any run of code units, the empty run included; '?' matches exactly one
// UTF-16 code unit; every other unit, '.' included, matches itself. There is
// no escape, no character class, and no special meaning for a leading dot or
// for the path separator.
//
// With ignoreCase, ordinary units compare equal when the process locale folds
// them to the same unit (towlower on POSIX); '*' and '?' keep their meaning.
// The folds of the first 128 units come from a table that RefreshCaseFold
// fills: in Turkish 'I' folds to U+0131 and so does not match 'i'.
//
// A single-backtrack matcher: it remembers only the last '*', allocates
// nothing, never recurses, and takes at most name length × pattern length
// steps.
//
//   MatchWildcard(u"readme", u"*.*", false)        == false  (no dot)
//   MatchWildcard(u"", u"**", false)               == true
//   MatchWildcard(u"File.TXT", u"*.txt", true)     == true
//   a character outside the BMP is two units, so it needs "??".
bool MatchWildcard(const char16_t* name, const char16_t* pattern, bool ignoreCase);

// A case fold of a walk's own, by the user's default locale (CUserLocale):
// the first 128 units from its table, the rest asked of that locale. Making
// one changes nothing process-wide, so two walks on two threads each fold by
// their own, and neither disturbs the other or the process's table.
//
//   CCaseFold fold;                                   // as the user's locale folds
//   MatchWildcard(u"File.TXT", u"*.txt", &fold) == true
//   MatchWildcard(u"File.TXT", u"*.txt", nullptr) == false   // exact
class CCaseFold {
public:
    CCaseFold();
    CCaseFold(const CCaseFold&) = delete;
    CCaseFold& operator=(const CCaseFold&) = delete;
    std::uint32_t Fold(char16_t unit) const;

private:
    CUserLocale m_locale;
    std::array<std::uint32_t, 128> m_arrTable{};
};

// The same match folding by fold, or exactly with none.
bool MatchWildcard(const char16_t* name, const char16_t* pattern, const CCaseFold* fold);

// Refills the matcher's fold table from the process locale. Call it after
// each change of the locale that ignore-case matching should follow (the
// scanner does when it sets the locale), never while another thread matches.
// Until the first call the table is the C locale's, where only A to Z fold.
void RefreshCaseFold();

// True as soon as one pattern of the list, tried in order, matches name;
// false for an empty list.
bool MatchAny(const StringList& patterns, const std::u16string& name, bool ignoreCase);
bool MatchAny(const StringList& patterns, const std::u16string& name, const CCaseFold* fold);

// Appends to out, in order, every maximal run of text that holds no ';'.
// Leading, trailing and repeated separators give no token, and nothing is
// trimmed: "*.cpp; *.h" gives "*.cpp" and " *.h". Does not clear out.
void SplitPatterns(StringList& out, std::u16string_view text);
