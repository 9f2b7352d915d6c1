// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// zendrel-scan end to end: exit codes, exact bytes, counts and the self-test.
#include <cerrno>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "engine/file_scanner.h"
#include "tests/support/fixture.h"

namespace {

using fixture::CTempTree;
using fixture::RunResult;
using fixture::RunSetup;
using fixture::Stdout;

RunResult Scan(const std::vector<std::string>& arguments, const RunSetup& setup = {}) {
    return fixture::RunScan(arguments, setup);
}

bool IsOneLine(const std::string& text) {
    return !text.empty() && text.find('\n') == text.size() - 1;
}

TEST(ZendrelScan, RejectsBadUsageWithOneLine) {
    const std::vector<std::vector<std::string>> rows = {
        {},
        {"--bogus", "."},
        {"-x", "."},
        {"--include-files"},
        {"-r", "--exclude-dirs"},
        {".", ".."},
        {"--self-test"},
        {"--self-test", "cases.txt", "."},
        {"--bogus\nsecond line", "."},
        {".", "another\ndirectory"},
        {"--count", "--dirs", "."},
        {"-r", "--recursive=yes", "."},
        {"-rz", "."},
        {"--include-files=*.h"},
        {"--recursive", "--", "-r", "."},
        {"-j"},
        {"-j0", "."},
        {"-j", "0", "."},
        {"--threads", "-1", "."},
        {"-j", "4x", "."},
        {"-j", "", "."},
        {"-j", "+4", "."},
        {"-j", "4 ", "."},
        // A scan's options have nothing to change in a self-test.
        {"--self-test", "cases.txt", "--count"},
        {"--self-test", "cases.txt", "-0"},
        {"-r", "--self-test", "cases.txt"},
        {"--self-test", "cases.txt", "--nocase-files"},
        {"--self-test", "cases.txt", "--include-files="},
        {"--self-test", "cases.txt", "-j", "2"},
        // The arguments before --version are read.
        {"--bogus", "--version"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::PrintToString(row));
        RunResult result = Scan(row);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_TRUE(IsOneLine(result.err)) << result.err;
        EXPECT_TRUE(result.err.ends_with(" (try --help)\n")) << result.err;
        EXPECT_EQ(result.out, "");
    }
    EXPECT_EQ(Scan({"--self-test", "cases.txt", "-rf"}).err,
              "zendrel-scan: --self-test takes no scan option: --recursive (try --help)\n");
}

// --help and --version answer where they stand, as the usual conventions
// have it: what follows them is not read.
TEST(ZendrelScan, HelpAndVersion) {
    RunResult help = Scan({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("--self-test FILE"), std::string::npos);
    const std::vector<std::pair<std::vector<std::string>, std::string>> rows = {
        {{"-h"}, help.out},
        {{"--help", "--bogus", "a", "b"}, help.out},
        {{"--version"}, "zendrel-scan " ZENDREL_VERSION "\n"},
        {{"--version", "extra"}, "zendrel-scan " ZENDREL_VERSION "\n"},
        {{"--self-test", "cases.txt", "--count", "--version"},
         "zendrel-scan " ZENDREL_VERSION "\n"},
    };
    for (const auto& [arguments, out] : rows) {
        SCOPED_TRACE(::testing::PrintToString(arguments));
        RunResult result = Scan(arguments);
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(result.out, out);
        EXPECT_EQ(result.err, "");
    }
}

// The help, the manual page and the README say what a -j above the walk's
// one cap does, and name that cap.
TEST(ZendrelScan, TheDocumentsNameTheCapOnThreads) {
    const std::string cap = "with " + std::to_string(CFileScanner::kMaxThreads);
    const auto read = [](const std::string& path) {
        std::ifstream file(path, std::ios::binary);
        EXPECT_TRUE(file) << path;
        return std::string(std::istreambuf_iterator<char>(file), {});
    };
    const std::vector<std::pair<std::string, std::string>> documents = {
        {"--help", Scan({"--help"}).out},
        {"zendrel-scan.1", read(ZENDREL_SOURCE_DIR "/docs/zendrel-scan.1")},
        {"README.md", read(ZENDREL_SOURCE_DIR "/README.md")},
    };
    for (const auto& [name, text] : documents) {
        SCOPED_TRACE(name);
        EXPECT_NE(text.find(cap), std::string::npos);
    }
}

TEST(ZendrelScan, PrintsTheResultAsTheFileSystemsBytes) {
    CTempTree tree;
    tree.Build({"d/new\nline", "d/caf\xE9", "d/back\\slash", "d/sub/deep.txt", "d/x.obj"});
    const std::string d = tree.Path("d");

    RunResult nul = Scan({"-0", "-r", "-f", "--exclude-files", "*.obj", d});
    EXPECT_EQ(nul.exitCode, 0);
    EXPECT_EQ(nul.err, "");
    EXPECT_EQ(nul.out, std::string(d + "/back\\slash") + '\0' + d + "/caf\xE9" + '\0' + d +
                           "/new\nline" + '\0' + d + "/sub/deep.txt" + '\0');

    EXPECT_EQ(Scan({"--include-files", "caf?;*.txt", "-r", d}).out, "caf\xE9\ndeep.txt\n");
    EXPECT_EQ(Scan({"--dirs", "-f", "--", d}).out, d + "/sub\n");
    RunResult count = Scan({"--count", "-r", d});
    EXPECT_EQ(count.out, "Found 5 files.\n");
    EXPECT_EQ(count.exitCode, 0);

    // The thread count changes nothing in what is printed; more than the
    // walk's cap reads with the cap.
    for (const char* threads : {"1", "3", "16", "65", "99999999999999999999999"}) {
        SCOPED_TRACE(threads);
        EXPECT_EQ(Scan({"-0", "-r", "-f", "--exclude-files", "*.obj", "-j", threads, d}).out,
                  nul.out);
        EXPECT_EQ(Scan({"--dirs", "-r", "--threads", threads, d}).out, "sub\n");
    }
}

// Options as getopt_long reads them; each row gives the same listing.
TEST(ZendrelScan, FollowsTheCommonOptionConventions) {
    CTempTree tree;
    tree.Build({"-d/a.txt", "-d/sub/b.txt", "-d/sub/c.obj", "-d/skip/d.txt"});
    const std::string d = tree.Path("-d");
    const std::string expected = fixture::Native(d + "/a.txt\n" + d + "/sub/b.txt\n");
    const std::vector<std::vector<std::string>> rows = {
        {"-r", "-f", "--exclude-dirs", "skip", "--include-files", "*.txt", d},
        {"-rf", "--exclude-dirs=skip", "--include-files=*.txt", d},
        {"-fr", "--exclude-dirs", "skip", d, "--include-files=*.txt"},
        {"-r", "-f", "--exclude-dirs=skip", "--include-files=*.txt", "--", d},
        {"-rf", "--exclude-dirs=skip", "--include-files=*.txt", "--include-files=*.txt", d},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::PrintToString(row));
        RunResult result = Scan(row);
        EXPECT_EQ(result.out, expected);
        EXPECT_EQ(result.exitCode, 0) << result.err;
    }
    // A value is taken as given: empty after '=', or one that looks like an option.
    EXPECT_EQ(Scan({"-rf", "--include-files=", "--exclude-dirs", "-d", "--", d}).out,
              fixture::Native(d + "/a.txt\n" + d + "/skip/d.txt\n" + d + "/sub/b.txt\n" + d +
                              "/sub/c.obj\n"));
    // "-r0" is "-r -0", and -h anywhere in a cluster asks for the help.
    EXPECT_EQ(Scan({"-r0", d}).out,
              std::string("a.txt") + '\0' + "d.txt" + '\0' + "b.txt" + '\0' + "c.obj" + '\0');
    EXPECT_EQ(Scan({"-rh"}).out, Scan({"--help"}).out);
}

// Names outside ASCII, in the arguments and in the output, keep their bytes:
// on Windows they travel as UTF-16 from the command line to the output.
TEST(ZendrelScan, NamesOutsideAsciiKeepTheirBytes) {
    CTempTree tree;
    tree.Build({"caf\xC3\xA9/\xE2\x82\xAC.txt", "caf\xC3\xA9/x\xF0\x9F\x98\x80", "caf\xC3\xA9/y"});
    const std::string dir = tree.Path("caf\xC3\xA9");
    RunResult result = Scan({"-f", "--include-files", "*\xE2\x82\xAC*;x*", dir});
    EXPECT_EQ(result.out,
              fixture::Native(dir + "/x\xF0\x9F\x98\x80\n" + dir + "/\xE2\x82\xAC.txt\n"));
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // The case file of a self-test too is opened by such a name.
    tree.WriteFile("caf\xC3\xA9/cases \xE2\x82\xAC", "\"a?\" \"ab\" true\n");
    RunResult selfTest = Scan({"--self-test", tree.Path("caf\xC3\xA9/cases \xE2\x82\xAC")});
    EXPECT_EQ(selfTest.out, "\"a?\" \"ab\" true\tpassed\nPassed: 1 tests. Failed: 0 tests.\n");
    EXPECT_EQ(selfTest.exitCode, 0) << selfTest.err;
}

// Ignoring case, a character beyond the BMP folds as one, as the user's
// locale folds it: U+10400 matches a pattern of its small letter U+10428.
TEST(ZendrelScan, IgnoringCaseFoldsEveryPlane) {
    CTempTree tree;
    tree.Build({"\xF0\x90\x90\x80.txt", "\xF0\x90\x90\x81.txt", "x.txt"});
    const RunSetup utf8{.environment = {"LC_ALL=C.UTF-8"}};
    RunResult result =
        Scan({"--nocase-files", "--include-files", "\xF0\x90\x90\xA8*", tree.Root()}, utf8);
    EXPECT_EQ(result.out, "\xF0\x90\x90\x80.txt\n");
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(Scan({"--include-files", "\xF0\x90\x90\xA8*", tree.Root()}, utf8).out, "");
}

TEST(ZendrelScan, ReportsAnUnreadableDirectoryWithTheReason) {
    CTempTree tree;
    tree.Build({"file"});
    const std::string missing = tree.Path("missing");
    struct Row {
        std::vector<std::string> arguments;
        std::string out;
        std::string err;
    };
    const Row rows[] = {
        {{"-r", missing},
         "",
         "zendrel-scan: cannot read directory '" + missing + "': No such file or directory\n"},
        {{tree.Path("file")},
         "",
         "zendrel-scan: cannot read directory '" + tree.Path("file") + "': Not a directory\n"},
        {{"--count", missing},
         "Found 0 files.\n",
         "zendrel-scan: cannot read directory '" + missing + "': No such file or directory\n"},
        // An empty DIR names no directory; the walk's own rule (nothing to
        // list) is not the command line's.
        {{""}, "", "zendrel-scan: cannot read directory '': No such file or directory\n"},
        {{"--count", "-r", ""},
         "Found 0 files.\n",
         "zendrel-scan: cannot read directory '': No such file or directory\n"},
        // A control character in the name is shown escaped: one line.
        {{tree.Path("two\nlines\x01")},
         "",
         "zendrel-scan: cannot read directory '" + tree.Path("two\\nlines\\x01") +
             "': No such file or directory\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::PrintToString(row.arguments));
        RunResult result = Scan(row.arguments);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.out, row.out);
        EXPECT_EQ(result.err, row.err);
    }
}

// A message repeats a name with every control and every byte that is not
// text escaped, whichever way the name came: one line that cannot steer the
// terminal, whatever the name holds.
TEST(ZendrelScan, MessagesEscapeEveryControl) {
    CTempTree tree;
    struct Row {
        const char* label;
        std::string name;
        std::string shown;
    };
    const Row rows[] = {
        {"a newline and a tab", "two\nlines\tx", "two\\nlines\\tx"},
        {"an escape sequence", "\x1B[2J", "\\x1B[2J"},
        {"DEL", "a\x7F", "a\\x7F"},
        {"C1 controls as UTF-8", "no\xC2\x9BX\xC2\x85", "no\\u009BX\\u0085"},
        {"bidi controls",
         "a\xE2\x80\xAE"
         "b\xE2\x81\xA6"
         "c\xD8\x9C",
         "a\\u202Eb\\u2066c\\u061C"},
        {"a paragraph separator", "p\xE2\x80\xA9q", "p\\u2029q"},
        {"letters stay", "caf\xC3\xA9 \xF0\x90\x90\x80", "caf\xC3\xA9 \xF0\x90\x90\x80"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        RunResult result = Scan({tree.Path("missing " + row.name)});
        const std::string expected =
            "zendrel-scan: cannot read directory '" + tree.Path("missing " + row.shown) + "': ";
        EXPECT_TRUE(result.err.starts_with(expected)) << result.err;
        EXPECT_TRUE(IsOneLine(result.err)) << result.err;
        EXPECT_EQ(result.exitCode, 1);
        RunResult usage = Scan({"--" + row.name});
        EXPECT_EQ(usage.err.find(row.shown) != std::string::npos, true) << usage.err;
        EXPECT_EQ(usage.exitCode, 2);
    }
}

// Names as bytes that are not UTF-8 (POSIX): a lone 0x9B, which an 8-bit
// terminal takes for CSI, is escaped as the byte it is.
TEST(ZendrelScan, MessagesEscapeBytesThatAreNotText) {
    RunResult result = Scan({"no\xC2\x9BX\xE2\x80\xAE\x9B"});
    EXPECT_EQ(result.err, "zendrel-scan: cannot read directory 'no\\u009BX\\u202E\\x9B': No such "
                          "file or directory\n");
    EXPECT_EQ(result.exitCode, 1);
}

// Case lines that would retitle the terminal and turn a line around, and a
// byte that is not UTF-8.
const std::string kSteeringCases =
    "\"?\" \"\x1B]0;t\x07\" true\n\"*\" \"a\xE2\x80\xAE\xE9\" true\n";

// On a terminal a name that could steer it is shown escaped, as in the
// messages, with -f its directory's part too; in a pipe, and with -0 even on
// a terminal, names go out byte for byte. A case file's lines are outside
// input as names are: escaped on a terminal, their bytes read as text (a
// byte that is not UTF-8 as Latin-1, so the terminal gets é).
TEST(ZendrelScan, EscapesOnATerminalOnly) {
    CTempTree tree;
    tree.Build({"a\x1B]0;title\x07", "b\xE2\x80\xAEtxt.exe",
                "c\xC2\x9B"
                "31m",
                "d\x9B", "e\nf", "plain", "t\x1B/f"});
    const std::string& root = tree.Root();
    const RunSetup terminal{.output = Stdout::Terminal};
    EXPECT_EQ(Scan({root}, terminal).out,
              "a\\x1B]0;title\\x07\nb\\u202Etxt.exe\nc\\u009B31m\nd\\x9B\ne\\nf\nplain\n");
    EXPECT_EQ(Scan({"-f", "--include-files", "f", "-r", root}, terminal).out, root + "/t\\x1B/f\n");
    EXPECT_EQ(Scan({"-f", "--include-files", "p*", root}, terminal).out, root + "/plain\n");
    std::string raw;
    std::string nul;
    for (const char* name : {"a\x1B]0;title\x07", "b\xE2\x80\xAEtxt.exe",
                             "c\xC2\x9B"
                             "31m",
                             "d\x9B", "e\nf", "plain"}) {
        raw += name + std::string("\n");
        nul += name + std::string(1, '\0');
    }
    EXPECT_EQ(Scan({root}).out, raw);
    EXPECT_EQ(Scan({"-0", root}, terminal).out, nul);
    // Messages and the count are not names: the same on both.
    EXPECT_EQ(Scan({"--count", root}, terminal).out, "Found 6 files.\n");

    CTempTree cases;
    cases.WriteFile("cases.txt", kSteeringCases);
    EXPECT_EQ(Scan({"--self-test", cases.Path("cases.txt")}, terminal).out,
              "\"?\" \"\\x1B]0;t\\x07\" true\tfailed\n\"*\" \"a\\u202E\xC3\xA9\" true\tpassed\n"
              "Passed: 1 tests. Failed: 1 tests.\n");
}

// Every mode checks that its output arrived, whatever refuses it.
TEST(ZendrelScan, ReportsAFailedWriteInEveryMode) {
    CTempTree tree;
    tree.Build({"d/a.txt"});
    tree.WriteFile("cases.txt", "\"a\" \"a\" true\n");
    const std::vector<std::pair<const char*, std::vector<std::string>>> modes = {
        {"scan", {"-r", tree.Path("d")}},
        {"count", {"--count", tree.Path("d")}},
        {"self-test", {"--self-test", tree.Path("cases.txt")}},
        {"help", {"--help"}},
        {"version", {"--version"}},
    };
    const std::vector<std::pair<Stdout, int>> outputs = {
        {Stdout::DevFull, ENOSPC}, {Stdout::Closed, EBADF}, {Stdout::NoReader, EPIPE}};
    for (const auto& [mode, arguments] : modes) {
        for (const auto& [output, error] : outputs) {
            SCOPED_TRACE(std::string(mode) + ", " + std::strerror(error));
            RunResult result = Scan(arguments, {.output = output});
            EXPECT_EQ(result.exitCode, 1);
            EXPECT_EQ(result.err, std::string("zendrel-scan: cannot write the output: ") +
                                      std::strerror(error) + "\n");
        }
    }
}

// Allocation fails at once under the limit; the message replaces the
// runtime's abort.
TEST(ZendrelScan, RunningOutOfMemoryIsAnError) {
    if (fixture::IsSanitizerBuild()) {
        GTEST_SKIP() << "the sanitizers reserve more address space than any limit allows";
    }
    RunResult result = Scan({"--self-test", "/dev/zero"}, {.addressSpaceBytes = 256ul << 20});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "zendrel-scan: out of memory\n");
}

TEST(ZendrelScan, RunsTheShippedSelfTest) {
    const std::string path = ZENDREL_SOURCE_DIR "/app/res/test.txt";
    RunResult result = Scan({"--self-test", path});
    // The file holds two cases that fail on purpose.
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.out.ends_with("\nPassed: 51 tests. Failed: 2 tests.\n")) << result.out;
    EXPECT_NE(result.out.find("\"*.TXT\" \"a.txt\" true\tfailed\n"), std::string::npos);
    EXPECT_NE(result.out.find("\"a?c\" \"abc\" true\tpassed\n"), std::string::npos);
    EXPECT_NE(result.out.find("\n# The question mark takes exactly one character.\n"),
              std::string::npos);
}

// A case file saved with a byte-order mark, as editors on Windows save it,
// gives what the same file without one gives.
TEST(ZendrelScan, SelfTestHonoursAByteOrderMark) {
    const std::string plain =
        "# note\r\n\"caf\xC3\xA9\" \"caf\xC3\xA9\" true\r\n\"a\" \"b\" true\r\n";
    std::string le = "\xFF\xFE";
    std::string be = "\xFE\xFF";
    for (const char16_t c : std::u16string_view(u"# note\r\n\"caf\u00E9\" \"caf\u00E9\" true\r\n"
                                                u"\"a\" \"b\" true\r\n")) {
        le += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
        be += {static_cast<char>(c >> 8), static_cast<char>(c & 0xFF)};
    }
    CTempTree tree;
    tree.WriteFile("plain.txt", plain);
    const RunResult expected = Scan({"--self-test", tree.Path("plain.txt")});
    ASSERT_EQ(expected.out, "# note\n\"caf\xC3\xA9\" \"caf\xC3\xA9\" true\tpassed\n"
                            "\"a\" \"b\" true\tfailed\nPassed: 1 tests. Failed: 1 tests.\n");
    for (const auto& [label, content] : {std::pair{"utf-8", "\xEF\xBB\xBF" + plain},
                                         std::pair{"utf-16 le", le}, std::pair{"utf-16 be", be}}) {
        SCOPED_TRACE(label);
        tree.WriteFile("marked.txt", content);
        const RunResult result = Scan({"--self-test", tree.Path("marked.txt")});
        EXPECT_EQ(result.out, expected.out);
        EXPECT_EQ(result.exitCode, 1);
    }
}

TEST(ZendrelScan, SelfTestLinesAndTotals) {
    CTempTree tree;
    struct Row {
        const char* label;
        std::string content;
        std::string out;
        int exitCode;
    };
    const Row rows[] = {
        {"empty file", "", "Passed: 0 tests. Failed: 0 tests.\n", 0},
        {"comment and blank", "# note\r\n\r\n\"a?c\" \"abc\" true",
         "# note\n\n\"a?c\" \"abc\" true\tpassed\nPassed: 1 tests. Failed: 0 tests.\n", 0},
        {"latin-1 byte", "\"caf?\" \"caf\xE9\" true\n",
         "\"caf?\" \"caf\xE9\" true\tpassed\nPassed: 1 tests. Failed: 0 tests.\n", 0},
        {"a failure", "\"a\" \"b\" true\n   \n",
         "\"a\" \"b\" true\tfailed\n   \tfailed\nPassed: 0 tests. Failed: 2 tests.\n", 1},
        // Into a pipe a case line goes as it is (EscapesOnATerminalOnly).
        {"controls", kSteeringCases,
         "\"?\" \"\x1B]0;t\x07\" true\tfailed\n\"*\" \"a\xE2\x80\xAE\xE9\" true\tpassed\n"
         "Passed: 1 tests. Failed: 1 tests.\n",
         1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        tree.WriteFile("cases.txt", row.content);
        RunResult result = Scan({"--self-test", tree.Path("cases.txt")});
        EXPECT_EQ(result.out, row.out);
        EXPECT_EQ(result.exitCode, row.exitCode);
        EXPECT_EQ(result.err, "");
    }
}

TEST(ZendrelScan, SelfTestNamesAFileItCannotRead) {
    CTempTree tree;
    const std::string missing = tree.Path("missing.txt");
    for (const std::string& path : {missing, tree.Root()}) {
        SCOPED_TRACE(path);
        RunResult result = Scan({"--self-test", path});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.out, "");
        EXPECT_TRUE(IsOneLine(result.err)) << result.err;
        EXPECT_NE(result.err.find(path), std::string::npos) << result.err;
    }
}

} // namespace
