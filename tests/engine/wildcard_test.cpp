// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// The matcher, the pattern splitter and pattern lists.
#include <clocale>
#include <gtest/gtest.h>
#include <ios>
#include <string>
#include <vector>

#include "engine/case_fold.h"
#include "engine/string_list.h"
#include "engine/wildcard.h"
#include "tests/support/fixture.h"

namespace {

struct MatchCase {
    std::u16string name;
    std::u16string pattern;
    bool ignoreCase;
    bool expected;
};

void PrintTo(const MatchCase& c, std::ostream* os) {
    auto narrow = [](const std::u16string& s) {
        std::string out;
        for (char16_t unit : s) {
            out += unit < 0x80 ? static_cast<char>(unit) : '#';
        }
        return out;
    };
    *os << '"' << narrow(c.name) << "\" vs \"" << narrow(c.pattern) << '"'
        << (c.ignoreCase ? " nocase" : "");
}

class MatchWildcardTest : public ::testing::TestWithParam<MatchCase> {};

TEST_P(MatchWildcardTest, Matches) {
    const MatchCase& c = GetParam();
    EXPECT_EQ(MatchWildcard(c.name.c_str(), c.pattern.c_str(), c.ignoreCase), c.expected);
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

// Outside the BMP a character is two code units, and '?' takes one unit.
INSTANTIATE_TEST_SUITE_P(Surrogates, MatchWildcardTest,
                         ::testing::Values(MatchCase{u"\U0001F600", u"??", false, true},
                                           MatchCase{u"\U0001F600", u"?", false, false},
                                           MatchCase{u"\U0001F600.txt", u"??.txt", false, true},
                                           MatchCase{u"\U0001F600", u"\U0001F600", true, true},
                                           MatchCase{u"\U0001F600", u"\U0001F601", true, false},
                                           MatchCase{u"x\U0001F600", u"*?\xDE00", false, true},
                                           // Each unit folds on its own, so letters
                                           // beyond the BMP keep their case.
                                           MatchCase{u"\U00010400", u"\U00010428", true, false}));

class NoCaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::setlocale(LC_ALL, "C.UTF-8") == nullptr) {
            GTEST_SKIP() << "C.UTF-8 is not installed";
        }
    }
    void TearDown() override { std::setlocale(LC_ALL, "C"); }
};

TEST_F(NoCaseTest, FoldsByTheLocale) {
    const MatchCase cases[] = {
        {u"abc", u"ABC", true, true},
        {u"File.TXT", u"*.txt", true, true},
        {u"File.TXT", u"*.txt", false, false},
        {u"\u00C9t\u00E9", u"\u00E9T\u00C9", true, true}, // Été, éTÉ
        {u"\u0394elta", u"\u03B4ELTA", true, true},       // Greek delta
        {u"\u0416", u"\u0436", false, false},             // Cyrillic zhe
        {u"ab", u"A?", true, true},
        {u"a?", u"A*", true, true},
        {u"x", u"?", true, true},
        {u"\xDC80", u"\xDC80", true, true}, // an escaped byte
        {u"\xDC80", u"\xDCA0", true, false},
    };
    for (const MatchCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c));
        EXPECT_EQ(MatchWildcard(c.name.c_str(), c.pattern.c_str(), c.ignoreCase), c.expected);
    }
}

TEST(MatchWildcardCLocale, FoldsOnlyAsciiLetters) {
    std::setlocale(LC_ALL, "C");
    RefreshCaseFold();
    EXPECT_TRUE(MatchWildcard(u"ABC", u"abc", true));
    EXPECT_FALSE(MatchWildcard(u"\u00C9", u"\u00E9", true));
}

// The fold table stands in for the locale's fold of each ASCII unit, so every
// pair of units must compare as the locale compares them, in every locale,
// the Turkish one above all (where 'I' and 'i' are different letters).
TEST(MatchWildcardLocales, IgnoringCaseComparesUnitsAsTheLocaleFoldsThem) {
    std::vector<std::string> locales = {"C", "C.UTF-8"};
    const std::string turkish = fixture::TurkishLocale();
    if (!turkish.empty()) {
        locales.push_back(turkish);
    }
    std::vector<char16_t> units;
    for (char16_t unit = 1; unit < 0x80; ++unit) {
        units.push_back(unit);
    }
    // Capitals with a dot and without, the Kelvin sign (which folds to 'k'),
    // Latin-1 and an escaped byte.
    for (char16_t unit : {0x130, 0x131, 0x212A, 0xC9, 0xE9, 0xDC49}) {
        units.push_back(unit);
    }
    for (const std::string& locale : locales) {
        SCOPED_TRACE(locale);
        ASSERT_NE(std::setlocale(LC_ALL, locale.c_str()), nullptr);
        RefreshCaseFold();
        for (char16_t a : units) {
            for (char16_t b : units) {
                if (b == u'*' || b == u'?') {
                    continue;
                }
                const bool surrogate = a >= 0xD800 || b >= 0xD800;
                const bool expected =
                    a == b || (!surrogate && FoldUnitByLocale(a) == FoldUnitByLocale(b));
                const char16_t name[] = {a, u'\0'};
                const char16_t pattern[] = {b, u'\0'};
                ASSERT_EQ(MatchWildcard(name, pattern, true), expected)
                    << std::hex << unsigned{a} << " vs " << unsigned{b};
            }
        }
        if (locale == turkish) {
            EXPECT_FALSE(MatchWildcard(u"FILE", u"file", true));
            EXPECT_TRUE(MatchWildcard(u"F\u0130LE", u"file", true));
            EXPECT_TRUE(MatchWildcard(u"FILE", u"f\u0131le", true));
        }
    }
    std::setlocale(LC_ALL, "C");
    RefreshCaseFold();
}

std::vector<std::u16string> Split(std::u16string_view text,
                                  std::vector<std::u16string> before = {}) {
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
    EXPECT_EQ(Split(u"b;c", {u"a"}), (std::vector<std::u16string>{u"a", u"b", u"c"}));
}

TEST(MatchAny, TriesEachPatternAndFailsOnAnEmptyList) {
    StringList patterns;
    EXPECT_FALSE(MatchAny(patterns, u"x.cpp", false));
    SplitPatterns(patterns, u"*.h;*.cpp");
    EXPECT_TRUE(MatchAny(patterns, u"x.cpp", false));
    EXPECT_TRUE(MatchAny(patterns, u"x.h", false));
    EXPECT_FALSE(MatchAny(patterns, u"x.c", false));
    EXPECT_FALSE(MatchAny(patterns, u"X.CPP", false));
}

} // namespace
