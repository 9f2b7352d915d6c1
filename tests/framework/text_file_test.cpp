// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// The framework's text file: line ends, decoding, and the failures it raises.
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "app/framework/exceptions.h"
#include "app/framework/process.h"
#include "app/framework/text_file.h"
#include "engine/utf.h"
#include "tests/framework/print_text.h"
#include "tests/support/fixture.h"
#ifdef _WIN32
#include "engine/system_error_win32.h"
#endif

namespace {

namespace fs = std::filesystem;

// The tests put exact bytes into a temporary directory, read them back through CStdioFile and
// compare the lines as UTF-16. For failures they catch the CFileException and check its cause,
// paths and message. The rest check AbsolutePath and the exception messages without the fixture.
// Tests that change the current directory put it back, since it belongs to the whole process.
class CStdioFileTest : public ::testing::Test {
protected:
    // Writes bytes to name below the test directory and returns its path as UTF-16.
    CString Write(const std::string& name, const std::string& bytes) {
        // Binary mode keeps each LF and CR as given on every platform. The stream is a temporary,
        // so it is closed, and the bytes written out, before the path is returned.
        std::ofstream(m_dir / name, std::ios::binary) << bytes;
        return Path(name);
    }
    CString Path(const std::string& name) const {
        return CString(Utf16FromFsBytes((m_dir / name).string()));
    }

    static std::vector<std::u16string> ReadAll(const CString& path) {
        CStdioFile file(path, CStdioFile::modeRead | CStdioFile::typeText);
        std::vector<std::u16string> lines;
        CString line;
        // The loop ends on the return value and not on an empty line, because an empty line is a
        // valid result: "\n" gives one empty line, an empty file gives none.
        while (file.ReadString(line)) {
            lines.push_back(line.Std());
        }
        EXPECT_TRUE(line.IsEmpty()) << "the end leaves no stale line";
        return lines;
    }

    // The exception that opening path raises, or a failure when none is raised.
    static CFileException OpenFailure(const CString& path) {
        try {
            CStdioFile file(path, CStdioFile::modeRead | CStdioFile::typeText);
        } catch (const CFileException& e) {
            return e;
        }
        // ASSERT macros need a function that returns void, so this records the failure and returns
        // a placeholder exception for the caller to go on with.
        ADD_FAILURE() << "no CFileException";
        return CFileException(path, u"");
    }

    // Must stay above m_dir, which is initialized from it; members are built in the order of their
    // declaration.
    fixture::CTempTree m_tree;
    fs::path m_dir = m_tree.Root();
};

TEST_F(CStdioFileTest, SplitsLinesAtLfAndCrLf) {
    // A CR is dropped only directly before an LF, and a final LF ends the last line without
    // starting another: "a\r\n\nb\n" gives "a", "" and "b", while "a\rb\n" stays one line.
    const struct {
        const char* name;
        std::string bytes;
        std::vector<std::u16string> lines;
    } rows[] = {
        {"LF", "\"a?c\" \"abc\" true\n# note\n", {u"\"a?c\" \"abc\" true", u"# note"}},
        {"CR LF", "one\r\ntwo\r\n", {u"one", u"two"}},
        {"mixed, empty line kept", "a\r\n\nb\n", {u"a", u"", u"b"}},
        {"no final newline", "a\nlast", {u"a", u"last"}},
        {"lone CR is an ordinary character", "a\rb\n", {u"a\rb"}},
        {"blank line is not empty", "  \n", {u"  "}},
        {"empty file", "", {}},
        {"only a newline", "\n", {u""}},
        {"UTF-8", "caf\xC3\xA9 \xE2\x82\xAC\n", {u"caf\u00E9 \u20AC"}},
        {"non-UTF-8 byte keeps its value", "caf\xE9\n\xFF", {u"caf\u00E9", u"\u00FF"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ReadAll(Write("test.txt", row.bytes)), row.lines);
    }
}

TEST_F(CStdioFileTest, OpensANameThatIsNotUtf8) {
    // Byte E9 followed by "s" is not valid UTF-8, so the name has to survive the trip to UTF-16
    // and back for the open to find the file.
    const std::string name = "t\xE9st.txt";
    CString path = Write(name, "x\n");
    EXPECT_EQ(ReadAll(path), std::vector<std::u16string>{u"x"});
}

TEST_F(CStdioFileTest, MissingFileRaisesAFileExceptionNamingTheFile) {
    const CString path = Path("test.txt");
    const CFileException e = OpenFailure(path);
    EXPECT_EQ(e.GetFileName(), path);
    EXPECT_EQ(e.GetCause(), CFileException::Cause::Open);
#ifdef _WIN32
    // In Windows' own words, as every reason on Windows is.
    constexpr unsigned long kFileNotFound = 2; // ERROR_FILE_NOT_FOUND
    const CString reason(Utf16FromFsBytes(SystemErrorText(kFileNotFound)));
#else
    const CString reason(u"No such file or directory");
#endif
    // The name is already absolute, so the message does not repeat it in parentheses.
    EXPECT_EQ(e.GetErrorMessage(), u"Cannot open the file \"" + path + u"\": " + reason + u".");
}

// The error box shows where a relative name led.
TEST_F(CStdioFileTest, AFileExceptionCarriesTheAbsolutePathOfARelativeName) {
    const fs::path previous = fs::current_path();
    fs::create_directory(m_dir / "run");
    fs::current_path(m_dir / "run");
    // From "run", the name goes up one level and down into "Zendrel", which was never created, so
    // the open fails.
    const CFileException e = OpenFailure(u"../Zendrel/./test.txt");
    // The directory is put back before the checks, so they pass only if the exception kept the
    // absolute path from when it was raised.
    fs::current_path(previous);
    EXPECT_EQ(e.GetAbsolutePath(), Path("Zendrel/test.txt"));
    EXPECT_EQ(e.GetErrorMessage(), u"Cannot open the file \"../Zendrel/./test.txt\" (" +
                                       Path("Zendrel/test.txt") + u"): No such file or directory.");
}

TEST(AbsolutePathTest, JoinsTheCurrentDirectoryAndFoldsDotsByName) {
    const fs::path previous = fs::current_path();
    fs::current_path("/usr/share");
    struct Row {
        const char16_t* name;
        const char16_t* absolute;
    };
    // Dots are folded in the text alone, so none of these paths needs to exist. From /usr/share,
    // "../x/../a" gives /usr/a, and "../../../a" has one ".." too many, which stops at the root
    // and gives /a.
    const Row rows[] = {
        {u"a", u"/usr/share/a"},
        {u"./a/", u"/usr/share/a"},
        {u"../x/../a", u"/usr/a"},
        {u"../../../a", u"/a"},
        {u"/b//c/./d/..", u"/b/c"},
        {u"/..", u"/"},
        {u"caf\xDCE9", u"/usr/share/caf\xDCE9"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(AbsolutePath(row.name), CString(row.absolute)) << FsBytesFromUtf16(row.name);
    }
    fs::current_path(previous);
}

TEST_F(CStdioFileTest, DirectoryRaisesAFileException) {
    fs::create_directory(m_dir / "test.txt");
    const CFileException e = OpenFailure(Path("test.txt"));
    EXPECT_EQ(e.GetFileName(), Path("test.txt"));
    EXPECT_FALSE(e.GetReason().IsEmpty());
}

TEST_F(CStdioFileTest, UnreadableFileRaisesAFileException) {
    CString path = Write("test.txt", "x\n");
    fs::permissions(m_dir / "test.txt", fs::perms::none);
    // Permission bits do not hold back root, so the open runs without privileges. A non-empty
    // result is the reason for skipping the test.
    const std::string why = fixture::RunUnprivileged(
        [&path] { EXPECT_EQ(OpenFailure(path).GetReason(), u"Permission denied"); });
    if (!why.empty())
        GTEST_SKIP() << why;
}

TEST_F(CStdioFileTest, ReadingThatBreaksOffRaisesAFileException) {
    // The process's own memory opens fine, but reading at offset 0 (an
    // unmapped address) fails with an I/O error.
    if (!fs::exists("/proc/self/mem")) {
        GTEST_SKIP() << "needs /proc";
    }
    const CString path(u"/proc/self/mem");
    // Opened outside the try block, because here the open has to succeed and only the read may
    // fail.
    CStdioFile file(path, CStdioFile::modeRead);
    CString line;
    try {
        file.ReadString(line);
        ADD_FAILURE() << "no CFileException";
    } catch (const CException& e) {
        const auto* fileError = dynamic_cast<const CFileException*>(&e);
        ASSERT_NE(fileError, nullptr);
        EXPECT_EQ(fileError->GetCause(), CFileException::Cause::Read);
        // Windows spells the absolute path its own way.
        const CString absolute = AbsolutePath(path);
        // The message adds the absolute path only where it differs from the name given.
        const CString where = absolute == path ? CString() : u" (" + absolute + u")";
        EXPECT_EQ(e.GetErrorMessage(), u"Cannot read the file \"/proc/self/mem\"" + where + u": " +
                                           fileError->GetReason() + u'.');
    }
}

TEST_F(CStdioFileTest, CloseEndsReading) {
    CStdioFile file(Write("test.txt", "a\nb\n"), CStdioFile::modeRead);
    CString line;
    ASSERT_TRUE(file.ReadString(line));
    file.Close();
    // Line "b" is still unread, so the false comes from Close and not from the end of the file.
    // The second Close checks that closing twice does no harm.
    EXPECT_FALSE(file.ReadString(line));
    file.Close();
}

TEST(CExceptionTest, MessagesNameTheFailure) {
    EXPECT_EQ(CMemoryException().GetErrorMessage(), u"Out of memory.");
    EXPECT_EQ(
        CFileException(u"../Zendrel/test.txt", u"No such file or directory").GetErrorMessage(),
        u"Cannot open the file \"../Zendrel/test.txt\": No such file or directory.");
    // With no reason, the colon goes too and the message ends after the name.
    EXPECT_EQ(CFileException(u"a.txt", u"").GetErrorMessage(), u"Cannot open the file \"a.txt\".");
}

} // namespace
