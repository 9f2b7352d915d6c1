// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// Hostile case files for the self-test, read by the engine's line reader and
// run by zendrel-scan --self-test: each gives a clear result and no crash.
#include <gtest/gtest.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/text_lines.h"
#include "tests/support/fixture.h"

namespace {

using namespace fixture;

using namespace std::string_literals;

struct CaseFile {
    const char* label;
    std::string content;
    std::vector<std::string> lines; // as the reader hands them out
    std::string results;            // per line: 'c' comment, 'p' passed, 'f' failed; "?" unknown
};

// Keeps failure messages short: the label, never ten megabytes of content.
void PrintTo(const CaseFile& file, std::ostream* out) {
    *out << file.label;
}

std::string LongLine() {
    return "\"*a\" \"" + std::string(10 << 20, 'a') + "\" true";
}

std::string BinaryBytes() {
    std::mt19937 random(5);
    std::string bytes;
    for (int i = 0; i < 8192; ++i)
        bytes.push_back(static_cast<char>(random() & 0xFF));
    return bytes;
}

// The lines of arbitrary bytes: ends at LF, a CR right before it dropped.
std::vector<std::string> LinesOf(const std::string& bytes) {
    std::vector<std::string> lines = SplitTerminated(bytes, '\n');
    for (std::string& line : lines) {
        if (line.ends_with('\r'))
            line.pop_back();
    }
    return lines;
}

std::vector<CaseFile> CaseFiles() {
    return {
        {"nul_bytes",
         "\"*\" \"a\0b\" true\n\"x\0y\" \"x\0y\" true\n\0\0\0\n"s,
         {"\"*\" \"a\0b\" true"s, "\"x\0y\" \"x\0y\" true"s, "\0\0\0"s},
         "ppf"},
        {"ten_megabyte_line", LongLine() + "\n", {LongLine()}, "p"},
        // A lone CR ends no line: one case whose tail is not "true".
        {"cr_only_line_ends",
         "\"a\" \"a\" true\r\"b\" \"b\" true\r",
         {"\"a\" \"a\" true\r\"b\" \"b\" true\r"},
         "f"},
        {"cr_lf_line_ends",
         "# c\r\n\"a?c\" \"abc\" true\r\n\r\n",
         {"# c", "\"a?c\" \"abc\" true", ""},
         "cpc"},
        {"no_newline_at_the_end",
         "\"a\" \"b\" false\n\"a?c\" \"abc\" true",
         {"\"a\" \"b\" false", "\"a?c\" \"abc\" true"},
         "pp"},
        // Bytes that are not UTF-8 stand for the characters of their values,
        // so a Latin-1 e-acute and its UTF-8 form match each other.
        {"not_utf8",
         "\"caf\xe9\" \"caf\xe9\" true\n\"?\" \"\xe9\" true\n\"*\" \"\xff\xfe\" true\n"
         "\"caf\xc3\xa9\" \"caf\xe9\" true\n",
         {"\"caf\xe9\" \"caf\xe9\" true", "\"?\" \"\xe9\" true", "\"*\" \"\xff\xfe\" true",
          "\"caf\xc3\xa9\" \"caf\xe9\" true"},
         "pppp"},
        {"binary_bytes", BinaryBytes(), LinesOf(BinaryBytes()), "?"},
        {"empty", "", {}, ""},
    };
}

class HostileCaseFile : public testing::TestWithParam<CaseFile> {
protected:
    CTempTree m_tree;
};

TEST_P(HostileCaseFile, ReaderHandsOutEveryLine) {
    const CaseFile& file = GetParam();
    m_tree.WriteFile("test.txt", file.content);
    CTextLineReader reader;
    ASSERT_TRUE(reader.Open(m_tree.Path("test.txt"))) << reader.ErrorText();
    std::vector<std::string> lines;
    std::string line;
    CTextLineReader::Status status;
    while ((status = reader.ReadLine(line)) == CTextLineReader::Status::Line)
        lines.push_back(line);
    EXPECT_EQ(status, CTextLineReader::Status::End) << reader.ErrorText();
    ASSERT_EQ(lines.size(), file.lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i], file.lines[i]) << "line " << i;
}

TEST_P(HostileCaseFile, ScanSelfTestGivesAClearResult) {
    const CaseFile& file = GetParam();
    m_tree.WriteFile("test.txt", file.content);
    const RunResult run = RunProgram({ScanProgram(), "--self-test", m_tree.Path("test.txt")});
    EXPECT_EQ(run.err, "");

    // One output line per line of the file, then the totals.
    std::vector<std::string> shown = SplitTerminated(run.out, '\n');
    ASSERT_EQ(shown.size(), file.lines.size() + 1) << run.out.substr(0, 400);
    const std::string totals = shown.back();
    int passed = -1;
    int failed = -1;
    ASSERT_EQ(std::sscanf(totals.c_str(), "Passed: %d tests. Failed: %d tests.", &passed, &failed),
              2)
        << totals;
    EXPECT_EQ(totals, "Passed: " + std::to_string(passed) +
                          " tests. Failed: " + std::to_string(failed) + " tests.");
    EXPECT_EQ(run.exitCode, failed > 0 ? 1 : 0);

    // Each line is shown as its own bytes, UTF-8 or not, then its mark.
    int expectedPassed = 0;
    int expectedFailed = 0;
    for (std::size_t i = 0; i < file.lines.size(); ++i) {
        SCOPED_TRACE("line " + std::to_string(i));
        ASSERT_TRUE(shown[i].starts_with(file.lines[i]));
        const std::string mark = shown[i].substr(file.lines[i].size());
        EXPECT_TRUE(mark == "" || mark == "\tpassed" || mark == "\tfailed") << mark;
        if (file.results == "?")
            continue;
        const char result = file.results.at(i);
        EXPECT_EQ(mark, result == 'c' ? "" : result == 'p' ? "\tpassed" : "\tfailed");
        expectedPassed += result == 'p';
        expectedFailed += result == 'f';
    }
    if (file.results == "?") {
        EXPECT_LE(passed + failed, static_cast<int>(file.lines.size()));
    } else {
        EXPECT_EQ(passed, expectedPassed);
        EXPECT_EQ(failed, expectedFailed);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, HostileCaseFile, testing::ValuesIn(CaseFiles()),
                         [](const testing::TestParamInfo<CaseFile>& row) {
                             return std::string(row.param.label);
                         });

// A file that cannot serve as a case file: the reader says why, and
// zendrel-scan says so in one line naming it, prints no totals and fails.
struct UnusableFile {
    const char* label;
    std::string path;
    bool opens; // whether it opens and only breaks off when read
};

void ExpectUnusable(const UnusableFile& file) {
    SCOPED_TRACE(file.label);
    CTextLineReader reader;
    const bool opened = reader.Open(file.path);
    EXPECT_EQ(opened, file.opens);
    if (opened) {
        std::string line;
        EXPECT_EQ(reader.ReadLine(line), CTextLineReader::Status::Error);
    }
    EXPECT_NE(reader.ErrorText(), "");

    const RunResult run = RunProgram({ScanProgram(), "--self-test", file.path});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out.find("Passed:"), std::string::npos) << run.out;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_NE(run.err.find(file.path), std::string::npos) << run.err;
}

TEST(UnusableCaseFile, DirectoryIsRefused) {
    CTempTree tree;
    ExpectUnusable({"a directory", tree.Root(), false});
}

TEST(UnusableCaseFile, ReadFailureEndsTheRun) {
    // Reading a process's own memory at offset 0 fails with an I/O error,
    // even for root.
    if (access("/proc/self/mem", R_OK) != 0)
        GTEST_SKIP() << "no /proc/self/mem to fail a read with";
    ExpectUnusable({"a read error", "/proc/self/mem", true});
}

TEST(UnusableCaseFile, UnreadableFileIsRefused) {
    CTempTree tree;
    tree.WriteFile("test.txt", "\"a\" \"a\" true\n");
    ASSERT_EQ(chmod(tree.Path("test.txt").c_str(), 0), 0);
    const std::string why = RunUnprivileged([&tree] {
        ExpectUnusable({"an unreadable file", tree.Path("test.txt"), false});
    });
    if (!why.empty())
        GTEST_SKIP() << why;
}

} // namespace
