// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// The matcher, the pattern splitter and pattern lists.
#include <clocale>
#include <cwctype>
#include <gtest/gtest.h>
#include <ios>
#include <memory>
#include <string>
#include <vector>

#include "engine/string_list.h"
#include "engine/wildcard.h"
#include "tests/support/fixture.h"

namespace {

// Checks wildcard matching, the case folding behind it, and the splitting of pattern lists. Most
// match cases are data: four tables feed one parameterised test, which passes each MatchCase
// through Matches to the matcher. Case is ignored by handing over a fold object, and a null fold
// means an exact comparison. Folds take their locale from the environment when they are made, so
// FoldIn sets it around the construction, and one UTF-8 fold is shared by the tests that need no
// other locale.
struct MatchCase {
    std::u16string name;
    std::u16string pattern;
    bool ignoreCase;
    bool expected;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it has to stay
// in the namespace of MatchCase.
void PrintTo(const MatchCase& c, std::ostream* os) {
    auto narrow = [](const std::u16string& s) {
        std::string out;
        for (char16_t unit : s) {
            // The stream takes bytes, so each unit beyond ASCII becomes one '#'; a character
            // outside the BMP shows as two.
            out += unit < 0x80 ? static_cast<char>(unit) : '#';
        }
        return out;
    };
    *os << '"' << narrow(c.name) << "\" vs \"" << narrow(c.pattern) << '"'
        << (c.ignoreCase ? " nocase" : "");
}

// A fold made with LC_ALL set to locale (on Windows the user's locale,
// whatever the variable says), the environment restored after.
std::unique_ptr<CCaseFold> FoldIn(const char* locale) {
    fixture::SetEnvironment("LC_ALL", locale);
    // Has to stand between the two calls: the locale is taken here and kept, as callers go on
    // using the fold after the variable has been put back.
    auto fold = std::make_unique<CCaseFold>();
    fixture::SetEnvironment("LC_ALL", nullptr);
    return fold;
}

// Made at the first call and kept until the program ends, so the reference stays valid and the
// environment is changed only once for it.
const CCaseFold& Utf8Fold() {
    static const std::unique_ptr<CCaseFold> fold = FoldIn("C.UTF-8");
    return *fold;
}

bool Matches(const MatchCase& c) {
    // Both strings are passed as terminated pointers, so a zero unit inside a name or pattern
    // would end it early.
    return MatchWildcard(c.name.c_str(), c.pattern.c_str(), c.ignoreCase ? &Utf8Fold() : nullptr);
}

// Needs no state of its own; the tables below supply its parameters, and each entry becomes a
// separate test.
class MatchWildcardTest : public ::testing::TestWithParam<MatchCase> {};

TEST_P(MatchWildcardTest, Matches) {
    EXPECT_EQ(Matches(GetParam()), GetParam().expected);
}

// The documented table, case-sensitive.
INSTANTIATE_TEST_SUITE_P(
    Table, MatchWildcardTest,
    ::testing::Values(
        MatchCase{u"readme", u"*.*", false, false}, MatchCase{u"a.txt", u"*.*", false, true},
        MatchCase{u"abc", u"a?c", false, true}, MatchCase{u"ab", u"a?c", false, false},
        MatchCase{u"", u"", false, true}, MatchCase{u"", u"*", false, true},
        MatchCase{u"", u"**", false, true}, MatchCase{u"", u"?", false, false},
        MatchCase{u"x", u"", false, false}, MatchCase{u"abc", u"*", false, true},
        MatchCase{u"abcbc", u"a*bc", false, true}, MatchCase{u"abcb", u"a*bc", false, false},
        MatchCase{u"mississippi", u"m*iss*ppi", false, true},
        MatchCase{u"mississippi", u"m*iss*pi", false, true},
        MatchCase{u"abc", u"ABC", false, false}, MatchCase{u"a", u"?", false, true},
        MatchCase{u"ab", u"?", false, false}, MatchCase{u"aXbXc", u"*b*c", false, true},
        MatchCase{u"foo.cpp", u"*.cpp", false, true},
        MatchCase{u"foo.cppx", u"*.cpp", false, false}, MatchCase{u"abc", u"abc*", false, true},
        MatchCase{u"abc", u"abc**", false, true}, MatchCase{u"abcd", u"abc?*", false, true},
        MatchCase{u"abc", u"abc?*", false, false}));

// No classes, no escapes, no special separator; the last asterisk is the only
// one that backtracks, which still finds every match.
INSTANTIATE_TEST_SUITE_P(
    Syntax, MatchWildcardTest,
    ::testing::Values(
        MatchCase{u"a", u"[ab]", false, false}, MatchCase{u"[ab]", u"[ab]", false, true},
        MatchCase{u"a\\b", u"a\\*", false, true}, MatchCase{u"a/b/c", u"a*c", false, true},
        MatchCase{u".hidden", u"*", false, true}, MatchCase{u"aaa", u"*a", false, true},
        MatchCase{u"aab", u"*a", false, false}, MatchCase{u"abab", u"*ab*ab", false, true},
        MatchCase{u"xaaab", u"*a*ab", false, true},
        MatchCase{std::u16string(200, u'a') + u"b", u"a*a*a*a*b", false, true},
        MatchCase{std::u16string(200, u'a'), u"a*a*a*a*b", false, false},
        MatchCase{u"abc", u"a*?", false, true}, MatchCase{u"a", u"a*?", false, false}));

// Outside the BMP a character is two code units, and '?' takes one unit;
// ignoring case, a pair folds as one character (U+10400, DESERET CAPITAL
// LETTER LONG I, folds to U+10428), and a lone half matches only itself.
INSTANTIATE_TEST_SUITE_P(
    Surrogates, MatchWildcardTest,
    ::testing::Values(MatchCase{u"\U0001F600", u"??", false, true},
                      MatchCase{u"\U0001F600", u"?", false, false},
                      MatchCase{u"\U0001F600.txt", u"??.txt", false, true},
                      MatchCase{u"\U0001F600", u"\U0001F600", true, true},
                      MatchCase{u"\U0001F600", u"\U0001F601", true, false},
                      MatchCase{u"x\U0001F600", u"*?\xDE00", false, true},
                      MatchCase{u"\U00010400", u"\U00010428", false, false},
                      MatchCase{u"\U00010400", u"\U00010428", true, true},
                      MatchCase{u"\U00010428", u"\U00010400", true, true},
                      MatchCase{u"\U00010400.txt", u"\U00010428*", true, true},
                      MatchCase{u"a\U00010400\U00010401", u"*\U00010429", true, true},
                      MatchCase{u"\U00010400\U00010400x", u"*\U00010428x", true, true},
                      MatchCase{u"\U00010400", u"?", true, false},
                      MatchCase{u"\U00010400", u"??", true, true},
                      MatchCase{u"\U00010400", u"\xD801?", true, true},
                      MatchCase{u"\U00010400", u"?\xDC28", true, false},
                      MatchCase{u"\U00010400", u"\xD801", true, false},
                      MatchCase{u"\xD801x", u"\U00010428", true, false},
                      MatchCase{u"\U0001E900", u"\U0001E922", true, true}, // Adlam
                      MatchCase{u"\U00010400", u"\U00010401", true, false}));

// Escaped bytes, '*' and '?' are what they are in any case.
INSTANTIATE_TEST_SUITE_P(
    IgnoringCase, MatchWildcardTest,
    ::testing::Values(MatchCase{u"abc", u"ABC", true, true},
                      MatchCase{u"File.TXT", u"*.txt", true, true},
                      MatchCase{u"File.TXT", u"*.txt", false, false},
                      MatchCase{u"\u00C9t\u00E9", u"\u00E9T\u00C9", true, true}, // Été, éTÉ
                      MatchCase{u"\u0394elta", u"\u03B4ELTA", true, true},       // Greek delta
                      MatchCase{u"\u0416", u"\u0436", false, false},             // Cyrillic zhe
                      MatchCase{u"ab", u"A?", true, true}, MatchCase{u"a?", u"A*", true, true},
                      MatchCase{u"x", u"?", true, true},
                      MatchCase{u"\xDC80", u"\xDC80", true, true}, // an escaped byte
                      MatchCase{u"\xDC80", u"\xDCA0", true, false}));

TEST(MatchWildcardCLocale, FoldsOnlyAsciiLetters) {
    // The pairs refused below differ only in case and would match under the UTF-8 fold, so the
    // result comes from the locale and not from a fixed table.
    const std::unique_ptr<CCaseFold> fold = FoldIn("C");
    EXPECT_TRUE(MatchWildcard(u"ABC", u"abc", fold.get()));
    EXPECT_FALSE(MatchWildcard(u"\u00C9", u"\u00E9", fold.get()));
    EXPECT_FALSE(MatchWildcard(u"\U00010400", u"\U00010428", fold.get()));
}

// The fold's ASCII table stands in for the locale's fold of each unit, and
// every character compares as the locale compares it, in every locale, the
// Turkish one above all (where 'I' and 'i' are different letters); the
// process locale's towlower, set apart from the fold, is the judge.
TEST(MatchWildcardLocales, IgnoringCaseComparesCharactersAsTheLocaleFoldsThem) {
    std::vector<std::string> locales = {"C", "C.UTF-8"};
    const std::string turkish = fixture::TurkishLocale();
    // A system without a Turkish locale still runs the other two.
    if (!turkish.empty()) {
        locales.push_back(turkish);
    }
    std::vector<char32_t> characters;
    // Starts at 1 because a zero would end the string handed to the matcher.
    for (char32_t c = 1; c < 0x80; ++c) {
        characters.push_back(c);
    }
    // Capitals with a dot and without, the Kelvin sign (which folds to 'k'),
    // Latin-1, an escaped byte, and letters of Deseret and Osage beyond the
    // BMP, capital and small, and one without case.
    for (char32_t c :
         {0x130, 0x131, 0x212A, 0xC9, 0xE9, 0xDC49, 0x10400, 0x10428, 0x104B0, 0x104D8, 0x1F600}) {
        characters.push_back(c);
    }
    // Splits a character beyond the BMP into its surrogate pair: for U+10400 the offset is 0x400,
    // whose upper part 1 gives D801 and whose lower ten bits, 0, give DC00.
    const auto units = [](char32_t c) {
        if (c < 0x10000) {
            return std::u16string(1, static_cast<char16_t>(c));
        }
        return std::u16string{static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)),
                              static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF))};
    };
    for (const std::string& locale : locales) {
        SCOPED_TRACE(locale);
        const std::unique_ptr<CCaseFold> fold = FoldIn(locale.c_str());
        // Must succeed before the comparisons: towlower follows the process locale, and under
        // another one it would judge by the wrong rules.
        ASSERT_NE(std::setlocale(LC_ALL, locale.c_str()), nullptr);
        const auto lower = [](char32_t c) { return std::towlower(static_cast<std::wint_t>(c)); };
        for (char32_t a : characters) {
            for (char32_t b : characters) {
                // Only the pattern's side is skipped, where these two are wildcards. In the name
                // they are ordinary characters and stay in the test.
                if (b == U'*' || b == U'?') {
                    continue;
                }
                // A lone half, here the escaped byte DC49, equals only itself whatever towlower
                // makes of it.
                const bool surrogate = (a >= 0xD800 && a < 0xE000) || (b >= 0xD800 && b < 0xE000);
                const bool expected = a == b || (!surrogate && lower(a) == lower(b));
                ASSERT_EQ(MatchWildcard(units(a).c_str(), units(b).c_str(), fold.get()), expected)
                    << std::hex << unsigned{a} << " vs " << unsigned{b};
            }
        }
        // The list holds no empty name, so this branch is not taken where no Turkish locale was
        // found.
        if (locale == turkish) {
            // In Turkish 'I' folds to the dotless U+0131 and the dotted capital U+0130 to 'i'.
            // FILE therefore differs from file but matches the spelling with U+0131.
            EXPECT_FALSE(MatchWildcard(u"FILE", u"file", fold.get()));
            EXPECT_TRUE(MatchWildcard(u"F\u0130LE", u"file", fold.get()));
            EXPECT_TRUE(MatchWildcard(u"FILE", u"f\u0131le", fold.get()));
        }
    }
    // The process locale is shared by all tests in the program; "C" is the one every program
    // starts in.
    std::setlocale(LC_ALL, "C");
}

// The type-ahead's rule: the same characters, compared from the start.
TEST(CaseFoldStartsWith, ComparesEachCharacterByItsFold) {
    struct Row {
        const char* label;
        std::u16string text;
        std::u16string prefix;
        bool expected;
    };
    // Unlike a match, a prefix need not use up the text. U+10428 is D801 DC28, so D801 alone is a
    // prefix of it, though as a whole pattern it does not match. '?' has no special meaning here.
    const Row rows[] = {
        {"letters of either case", u"Readme.txt", u"rEAD", true},
        {"the whole text", u"ab", u"AB", true},
        {"an empty prefix", u"ab", u"", true},
        {"longer than the text", u"ab", u"abc", false},
        {"another letter", u"ab", u"ac", false},
        {"a wildcard is a character", u"ab", u"a?", false},
        {"a pair of either case", u"\U00010428x", u"\U00010400X", true},
        {"the first half of a pair", u"\U00010428x", u"\xD801", true},
        {"a pair at the text's end", u"\U00010400", u"\U00010428", true},
        {"half a pair at the text's end", u"a\xD801", u"A\U00010428", false},
        {"another pair", u"\U00010428", u"\U00010401", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        // The fold is the object asked, so there is no null form of this call for an exact
        // comparison.
        EXPECT_EQ(Utf8Fold().StartsWith(row.text, row.prefix), row.expected);
    }
}

std::vector<std::u16string> Split(std::u16string_view text,
                                  std::vector<std::u16string> before = {}) {
    // Entries given in before go in first, to show what the splitter does with a list already in
    // use. The result is copied into strings because the list ends with this function.
    StringList list;
    for (const std::u16string& entry : before) {
        list.Append(entry);
    }
    SplitPatterns(list, text);
    return {list.begin(), list.end()};
}

TEST(SplitPatterns, YieldsEveryRunBetweenSemicolons) {
    struct Row {
        const char* label;
        std::u16string text;
        std::vector<std::u16string> tokens;
    };
    // Empty runs are dropped, but nothing is trimmed: "*.cpp; *.h " yields "*.cpp" and " *.h "
    // with both blanks, and a run of one blank is a pattern of its own. Order and duplicates are
    // kept.
    const Row rows[] = {
        {"two", u"a;b", {u"a", u"b"}},
        {"leading", u";a", {u"a"}},
        {"trailing", u"a;", {u"a"}},
        {"repeated", u"a;;b", {u"a", u"b"}},
        {"lone separator", u";", {}},
        {"separators only", u";;;", {}},
        {"empty", u"", {}},
        {"one", u"*.cpp", {u"*.cpp"}},
        {"blanks kept", u"*.cpp; *.h ", {u"*.cpp", u" *.h "}},
        {"blank token", u"a; ;b", {u"a", u" ", u"b"}},
        {"duplicates kept", u"a;a", {u"a", u"a"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(Split(row.text), row.tokens);
    }
}

TEST(SplitPatterns, AppendsWithoutClearing) {
    // The earlier entry stays in front, so several texts can be collected in one list by repeated
    // calls.
    EXPECT_EQ(Split(u"b;c", {u"a"}), (std::vector<std::u16string>{u"a", u"b", u"c"}));
}

TEST(MatchAny, TriesEachPatternAndFailsOnAnEmptyList) {
    StringList patterns;
    // No pattern means no match, not a match with everything; a caller who wants the latter has to
    // ask for an empty list itself.
    EXPECT_FALSE(MatchAny(patterns, u"x.cpp", nullptr));
    SplitPatterns(patterns, u"*.h;*.cpp");
    // Matches only the second pattern, so the search has to go on after the first one fails.
    EXPECT_TRUE(MatchAny(patterns, u"x.cpp", nullptr));
    EXPECT_TRUE(MatchAny(patterns, u"x.h", nullptr));
    EXPECT_FALSE(MatchAny(patterns, u"x.c", nullptr));
    EXPECT_FALSE(MatchAny(patterns, u"X.CPP", nullptr));
    // The fold is applied for whichever pattern is tried; with the null fold above, the same name
    // matched neither.
    EXPECT_TRUE(MatchAny(patterns, u"X.CPP", &Utf8Fold()));
}

} // namespace
