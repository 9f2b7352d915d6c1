// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// The self-test's line rules and the line reader of its case file.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "engine/self_test.h"
#include "engine/text_lines.h"
#include "tests/support/fixture.h"
#ifdef _WIN32
#include <windows.h>

#include "engine/system_error_win32.h"
#endif

namespace {

// Checks how one line of a pattern test is judged and how such lines are read from a file. A row
// of the first table goes through both evaluators, the comment test and, unless it is a comment,
// the parser, so these have to agree on it. The reader tests write raw bytes to a temporary file
// and compare what comes back line by line through ReadLines. The remaining tests cover the totals
// and the ways opening and reading can fail.
TEST(SelfTestLine, FollowsTheQuoteRules) {
    struct Row {
        const char* label;
        std::u16string line;
        TestOutcome outcome;
        std::u16string pattern;
        std::u16string name;
        // The expectation parsed from the line, not the matcher's answer: in "false expected" the
        // name does match, and the outcome is Failed because the line said false.
        bool expectMatch;
    };
    // With fewer than four quotes the parts shift. Two quotes give the pattern between them and
    // the name before them, so x "abc" true yields the name "x " and its true is not read. One
    // quote leaves pattern and name empty; these match each other, but no match is expected, hence
    // Failed.
    const Row rows[] = {
        {"passes", u"\"a?c\" \"abc\" true", TestOutcome::Passed, u"a?c", u"abc", true},
        {"false expected", u"\"a?c\" \"abc\" false", TestOutcome::Failed, u"a?c", u"abc", false},
        {"case-sensitive", u"\"*.TXT\" \"a.txt\" true", TestOutcome::Failed, u"*.TXT", u"a.txt",
         true},
        {"upper-case TRUE", u"\"a\" \"a\" TRUE", TestOutcome::Failed, u"a", u"a", false},
        {"yes", u"\"a\" \"b\" yes", TestOutcome::Passed, u"a", u"b", false},
        {"blanks around", u"\"a\" \"a\" \t true \t", TestOutcome::Passed, u"a", u"a", true},
        {"no expectation", u"\"a\" \"b\"", TestOutcome::Passed, u"a", u"b", false},
        {"blanks only", u"   ", TestOutcome::Failed, u"", u"", false},
        {"true alone", u"true", TestOutcome::Passed, u"", u"", true},
        {"two quotes", u"x \"abc\" true", TestOutcome::Passed, u"abc", u"x ", false},
        {"one quote", u"ab\"cd true", TestOutcome::Failed, u"", u"", false},
        {"three quotes", u"\"p\" \"n true", TestOutcome::Passed, u"p", u"", false},
        {"pattern kept as is", u"\" *\" \" x\" true", TestOutcome::Passed, u" *", u" x", true},
        {"quotes after four", u"\"a\" \"a\" \"true\"", TestOutcome::Failed, u"a", u"a", false},
        {"comment", u"# \"a\" \"b\" true", TestOutcome::Comment, u"", u"", false},
        {"empty", u"", TestOutcome::Comment, u"", u"", false},
        {"blank then hash", u" #", TestOutcome::Failed, u"", u"", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(EvaluateTestLine(row.line), row.outcome);
        // The in-place variant needs a string it may write to, and the row is const. The
        // comparison below then proves that the line comes back unchanged.
        std::u16string line = row.line;
        EXPECT_EQ(EvaluateTestLineInPlace(line), row.outcome) << "in place";
        EXPECT_EQ(line, row.line) << "in place, the line is put back";
        EXPECT_EQ(IsTestComment(row.line), row.outcome == TestOutcome::Comment);
        if (row.outcome != TestOutcome::Comment) {
            TestCase parsed = ParseTestCase(row.line);
            EXPECT_EQ(parsed.pattern, row.pattern);
            EXPECT_EQ(parsed.name, row.name);
            EXPECT_EQ(parsed.expectMatch, row.expectMatch);
        }
    }
}

// Writes each unit in the three-byte form, which is valid UTF-8 only for U+0800 to U+FFFF without
// surrogates. U+7878 becomes E7 A1 B8.
std::string Utf8Of(const std::u16string& text) {
    std::string out;
    for (const char16_t c : text) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

std::vector<std::string> ReadLines(const std::string& content) {
    fixture::CTempTree tree;
    tree.WriteFile("cases.txt", content);
    CTextLineReader reader;
    EXPECT_TRUE(reader.Open(tree.Path("cases.txt")));
    std::vector<std::string> lines;
    std::string line;
    // The same string is handed over for each line, so a reader that appended instead of replacing
    // would show up as earlier text in later entries.
    while (reader.ReadLine(line) == CTextLineReader::Status::Line) {
        lines.push_back(line);
    }
    return lines;
}

// Counts past 2^31 cases, where 32-bit counters wrapped to negative totals.
TEST(SelfTestTotals, CountEachOutcomeIn64Bits) {
    TestTotals totals;
    totals.passed = 0x7FFFFFFF;
    totals.failed = 0xFFFFFFFF;
    // One of each: passed goes from 0x7FFFFFFF to 0x80000000, failed from 0xFFFFFFFF to
    // 0x100000000, and the comment adds to neither.
    for (TestOutcome outcome : {TestOutcome::Passed, TestOutcome::Comment, TestOutcome::Failed}) {
        totals.Add(outcome);
    }
    EXPECT_EQ(totals.passed, 0x80000000u);
    EXPECT_EQ(totals.failed, 0x100000000u);
}

TEST(TextLineReader, SplitsAtLfAndCrLf) {
    struct Row {
        const char* label;
        std::string content;
        // Expected as UTF-8 whatever the file's encoding, without line ends: the UTF-16 unit
        // 0x00E9 comes back as C3 A9.
        std::vector<std::string> lines;
    };
    // Only the one CR directly before an LF is dropped, and a final LF opens no further line.
    // Contents with zero bytes carry an explicit length, as a plain literal would stop at the
    // first zero. In the last row the mark and 65532 bytes make 65534, so the CR unit fills the 64
    // KiB block and the LF unit starts the next; the 65532 bytes are 32766 units of 0x7878.
    const Row rows[] = {
        {"lf", "a\nb\n", {"a", "b"}},
        {"cr lf", "a\r\nb\r\n", {"a", "b"}},
        {"no final newline", "a\nb", {"a", "b"}},
        {"empty file", "", {}},
        {"empty lines", "\n\r\n\n", {"", "", ""}},
        {"cr alone", "a\rb\r", {"a\rb\r"}},
        {"cr cr lf", "a\r\r\n", {"a\r"}},
        {"nul kept", std::string("a\0b\n", 4), {std::string("a\0b", 3)}},
        {"long line", std::string(100000, 'x') + "\ny", {std::string(100000, 'x'), "y"}},
        // The reader takes the file in 64 KiB blocks.
        {"cr lf across a block's end",
         std::string(65535, 'x') + "\r\ny",
         {std::string(65535, 'x'), "y"}},
        {"cr at a block's end, no lf",
         std::string(65535, 'x') + "\rz\n",
         {std::string(65535, 'x') + "\rz"}},
        {"lf as a block's last byte",
         std::string(65535, 'x') + "\nz",
         {std::string(65535, 'x'), "z"}},
        // Byte-order marks, as editors on Windows write them.
        {"utf-8 mark skipped", "\xEF\xBB\xBF# a\nb", {"# a", "b"}},
        {"utf-8 mark alone", "\xEF\xBB\xBF", {}},
        {"utf-8 mark later kept", "a\n\xEF\xBB\xBF", {"a", "\xEF\xBB\xBF"}},
        {"utf-16 le",
         std::string("\xFF\xFE"
                     "a\0\r\0\n\0\xE9\0\n\0\0\0\x3D\xD8\x00\xDE",
                     18),
         {"a", "\xC3\xA9", std::string("\0\xF0\x9F\x98\x80", 5)}},
        {"utf-16 be", std::string("\xFE\xFF\0a\0\r\0\n\x20\xAC", 10), {"a", "\xE2\x82\xAC"}},
        {"utf-16 le empty lines", std::string("\xFF\xFE\n\0\n\0", 6), {"", ""}},
        {"utf-16 lone surrogate and odd byte",
         std::string("\xFF\xFE\x00\xDC"
                     "b\0\n\0c",
                     9),
         {"\xEF\xBF\xBD"
          "b",
          "\xEF\xBF\xBD"}},
        {"utf-16 cr lf across a block's end",
         "\xFF\xFE" + std::string(65532, 'x') + std::string("\r\0\n\0y\0", 6),
         {Utf8Of(std::u16string(32766, u'\u7878')), "y"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(ReadLines(row.content), row.lines);
    }
}

TEST(TextLineReader, ReportsWhatCannotBeOpened) {
    fixture::CTempTree tree;
    CTextLineReader reader;
    EXPECT_FALSE(reader.Open(tree.Path("missing.txt")));
#ifdef _WIN32
    // In Windows' own words, as every reason on Windows is.
    EXPECT_EQ(reader.ErrorText(), SystemErrorText(ERROR_FILE_NOT_FOUND));
#else
    EXPECT_EQ(reader.ErrorText(), "No such file or directory");
#endif
    // The same reader is tried again after a failure, and its error text must be that of the
    // latest attempt. A directory is refused at opening, with the same words on every platform.
    EXPECT_FALSE(reader.Open(tree.Root()));
    EXPECT_EQ(reader.ErrorText(), "Is a directory");
}

TEST(TextLineReader, ReportsAReadThatBreaksOff) {
    // Reading a directory's descriptor fails, which fopen lets through on
    // some systems; /proc/self/mem fails at its first read everywhere.
    CTextLineReader reader;
    if (!reader.Open("/proc/self/mem")) {
        GTEST_SKIP() << "/proc/self/mem cannot be opened here";
    }
    std::string line;
    // A failed read needs a status of its own; reported as the end of the file, it would pass for
    // a shorter file.
    EXPECT_EQ(reader.ReadLine(line), CTextLineReader::Status::Error);
    EXPECT_FALSE(reader.ErrorText().empty());
}

} // namespace
