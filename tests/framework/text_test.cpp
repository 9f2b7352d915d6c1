// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// The framework's string: slicing, searching, trimming, comparing, Format.
#include <climits>
#include <cstddef>
#include <gtest/gtest.h>
#include <string>

#include "app/framework/text.h"
#include "tests/framework/print_text.h"

namespace {

// The tests run CString through tables of edge cases and compare each result with a literal. They
// pin down how positions out of range are clamped, how null pointers and embedded NULs count, and
// that lone surrogates pass through unchanged. Format is checked with arguments of several types
// and with the string itself as an argument. Each table row carries a name that SCOPED_TRACE adds
// to a failure.
struct FindRow {
    const char* name;
    const char16_t* text;
    char16_t ch;
    int start;
    int expected;
};

TEST(CStringTest, FindReturnsTheFirstMatchAtOrAfterStart) {
    // The quotes in a"b"c sit at 1 and 3, so a search from 2 finds 3, and one from 4 finds nothing
    // and gives -1.
    const FindRow rows[] = {
        {"first from 0", u"a\"b\"c", u'"', 0, 1},
        {"from one past the first", u"a\"b\"c", u'"', 2, 3},
        {"at start itself", u"a\"b\"c", u'"', 3, 3},
        {"none after start", u"a\"b\"c", u'"', 4, -1},
        {"absent", u"abc", u'"', 0, -1},
        {"start at the end", u"abc", u'c', 3, -1},
        {"start past the end", u"abc", u'c', 99, -1},
        {"negative start counts as 0", u"abc", u'a', -1, 0},
        {"empty string", u"", u'a', 0, -1},
    };
    for (const FindRow& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(CString(row.text).Find(row.ch, row.start), row.expected);
    }
    // The length of 3 keeps the NUL inside the string; a search that stopped at the NUL would miss
    // the "b" at 2.
    EXPECT_EQ(CString(std::u16string(u"a\0b", 3)).Find(u'b'), 2);
}

TEST(CStringTest, ReverseFindReturnsTheLastMatch) {
    EXPECT_EQ(CString(u"a\\b\\c").ReverseFind(u'\\'), 3);
    EXPECT_EQ(CString(u"\\abc").ReverseFind(u'\\'), 0);
    EXPECT_EQ(CString(u"abc").ReverseFind(u'\\'), -1);
    EXPECT_EQ(CString().ReverseFind(u'\\'), -1);
}

struct MidRow {
    const char* name;
    int first;
    int count;
    const char16_t* expected;
};

TEST(CStringTest, MidClampsToTheString) {
    // A negative first is raised to 0 without shortening the count: Mid(-2, 3) gives "abc", not
    // "a". With first 1 and count INT_MAX, adding the two would overflow an int, so the count has
    // to be limited by what is left of the string.
    const MidRow rows[] = {
        {"inside", 1, 2, u"bc"},
        {"whole", 0, 5, u"abcde"},
        {"count past the end stops there", 3, 99, u"de"},
        {"count up to INT_MAX", 1, INT_MAX, u"bcde"},
        {"negative first counts as 0", -2, 3, u"abc"},
        {"INT_MIN first", INT_MIN, 1, u"a"},
        {"negative count counts as 0", 1, -1, u""},
        {"zero count", 2, 0, u""},
        {"first at the end", 5, 1, u""},
        {"first past the end", 9, 1, u""},
    };
    const CString text(u"abcde");
    for (const MidRow& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(text.Mid(row.first, row.count), row.expected);
    }
    EXPECT_EQ(text.Mid(2), u"cde");
    EXPECT_EQ(text.Mid(-1), u"abcde");
    EXPECT_EQ(text.Mid(7), u"");
}

TEST(CStringTest, LeftGivesTheFirstUnits) {
    const CString text(u"abc");
    // The count is clamped at both ends: 4 of 3 units gives the whole string, and -5 gives none.
    EXPECT_EQ(text.Left(2), u"ab");
    EXPECT_EQ(text.Left(3), u"abc");
    EXPECT_EQ(text.Left(4), u"abc");
    EXPECT_EQ(text.Left(0), u"");
    EXPECT_EQ(text.Left(-5), u"");
}

TEST(CStringTest, TrimRemovesWhiteSpaceAtBothEndsOnly) {
    const struct {
        const char* name;
        const char16_t* text;
        const char16_t* expected;
    } rows[] = {
        {"blanks", u"  true  ", u"true"},
        {"tabs and line ends", u"\t\r\ntrue\t\v\f", u"true"},
        {"inner space kept", u" a b\tc ", u"a b\tc"},
        {"all blank", u" \t \t", u""},
        {"empty", u"", u""},
        {"nothing to trim", u"x", u"x"},
        {"a quote is not space", u"\" true \"", u"\" true \""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CString text(row.text);
        // Trim changes the string and also returns the result, so both are checked.
        EXPECT_EQ(text.Trim(), row.expected);
        EXPECT_EQ(text, row.expected) << "trims in place";
    }
}

TEST(CStringTest, CompareIsOrdinalAndCaseSensitive) {
    EXPECT_EQ(CString(u"true").Compare(u"true"), 0);
    // "T" is 0x54 and "t" is 0x74, so the order follows the code units and not the alphabet.
    EXPECT_LT(CString(u"TRUE").Compare(u"true"), 0) << "upper case sorts first";
    EXPECT_GT(CString(u"true ").Compare(u"true"), 0) << "the longer string sorts last";
    EXPECT_LT(CString(u"").Compare(u"a"), 0);
    // A null pointer compares as an empty string.
    EXPECT_EQ(CString(u"").Compare(nullptr), 0);
    // Units compare unsigned: U+FFFF sorts after U+0041, and a surrogate after U+D7FF.
    EXPECT_GT(CString(u"\uFFFF").Compare(u"A"), 0);
    EXPECT_GT(CString(std::u16string(1, char16_t{0xDC00})).Compare(u"\uD7FF"), 0);
    // An embedded NUL makes the string longer than the pointer's text.
    EXPECT_NE(CString(std::u16string(u"a\0b", 3)).Compare(u"a"), 0);
    EXPECT_FALSE(CString(std::u16string(u"a\0b", 3)) == u"a");
}

TEST(CStringTest, FormatFillsIntegersAndStrings) {
    const CString name(u"test.txt");
    const std::u16string stdText(u"std");
    const char16_t* nullText = nullptr;
    struct Row {
        const char* name;
        CString actual;
        const char16_t* expected;
    };
    // The string starts with other text, so a Format that appended or left the target alone would
    // show in the result.
    auto format = [](const char16_t* fmt, const auto&... args) {
        CString out(u"old contents");
        out.Format(fmt, args...);
        return out;
    };
    // "%d" takes width and sign from the argument's type, so ULLONG_MAX prints in full and not as
    // -1. Placeholders without an argument print nothing, and an unknown conversion such as "%x"
    // stays as it is.
    const Row rows[] = {
        {"count", format(u"Found %d files.", 3), u"Found 3 files."},
        {"two counts", format(u"Passed: %d tests. Failed: %d tests.", 7, 0),
         u"Passed: 7 tests. Failed: 0 tests."},
        {"negative", format(u"%d", -42), u"-42"},
        {"extremes", format(u"%d %d", LLONG_MIN, ULLONG_MAX),
         u"-9223372036854775808 18446744073709551615"},
        {"size_t", format(u"%d", std::size_t{1000000}), u"1000000"},
        {"CString", format(u"\"%s\"", name), u"\"test.txt\""},
        {"pointer and std string", format(u"%s/%s", u"a", stdText), u"a/std"},
        {"null pointer prints nothing", format(u"[%s]", nullText), u"[]"},
        {"percent", format(u"%d%%", 50), u"50%"},
        {"no arguments", format(u"plain"), u"plain"},
        {"missing argument prints nothing", format(u"%d and %s", 1), u"1 and "},
        {"unknown conversion kept", format(u"%x %", 1), u"%x %"},
        {"empty format", format(u""), u""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.actual, row.expected);
    }
}

TEST(CStringTest, FormatMayUseItsOwnContents) {
    CString text(u"abc");
    // Both arguments refer to the string being written, so the result has to be complete before
    // the old contents are replaced.
    text.Format(u"%s-%s", text, text);
    EXPECT_EQ(text, u"abc-abc");
}

TEST(CStringTest, KeepsLoneSurrogatesAndNulsExactly) {
    // Five units, among them a NUL and two unpaired surrogates; a length found by looking for the
    // terminator would be 2.
    const std::u16string units{u'a', char16_t{0xDC80}, u'\0', char16_t{0xD800}, u'z'};
    CString text(units);
    EXPECT_EQ(text.GetLength(), 5);
    EXPECT_EQ(text.Std(), units);
    EXPECT_EQ(text.GetAt(1), char16_t{0xDC80});
    EXPECT_EQ(text[3], char16_t{0xD800});
    EXPECT_EQ(text.Find(char16_t{0xD800}), 3);
    EXPECT_EQ(text.Mid(1, 3).Std(), units.substr(1, 3));
    CString trimmed(text);
    EXPECT_EQ(trimmed.Trim().Std(), units) << "a surrogate is not white space";
    CString joined = text + text;
    EXPECT_EQ(joined.Std(), units + units);
}

TEST(CStringTest, BasicsAndConcatenation) {
    CString text;
    EXPECT_TRUE(text.IsEmpty());
    // An empty string still gives a readable pointer to a terminator.
    EXPECT_EQ(text.GetString()[0], u'\0');
    EXPECT_EQ(CString(static_cast<const char16_t*>(nullptr)), u"");

    text = u"dir";
    text += u'\\';
    text += CString(u"name");
    EXPECT_EQ(text, u"dir\\name");
    EXPECT_EQ(text + u'!', u"dir\\name!");
    EXPECT_EQ(u"<" + text + u">", u"<dir\\name>");
    EXPECT_EQ(std::u16string(text.GetString()), u"dir\\name");
    // Positions outside the string, before the start or at the length, read as NUL.
    EXPECT_EQ(text.GetAt(-1), u'\0');
    EXPECT_EQ(text.GetAt(text.GetLength()), u'\0');
    EXPECT_TRUE(text != CString(u"dir"));

    text.Empty();
    EXPECT_EQ(text.GetLength(), 0);
}

} // namespace
