// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
#include "tests/support/fixture.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

#include "engine/file_scanner.h"
#include "engine/path_separator.h"
#include "engine/utf.h"
#include "tests/support/fixture_platform.h"

namespace fixture {

// Converts paths between '/' and the platform's separator, builds test trees from short text
// entries, and lists a directory either with the engine in this process or with the zendrel-scan
// program. Building goes from Build through Path to the platform calls, with parents made before
// each link or file. Both listing routes fill the same Listing, so their results can be compared
// directly; the program's route splits its NUL-terminated output with SplitTerminated.
std::string Native(std::string_view path) {
    std::string native(path);
    for (char& ch : native) {
        if (ch == '/')
            ch = kSeparator;
    }
    return native;
}

std::string Slashed(std::string_view path) {
    std::string slashed(path);
    for (char& ch : slashed) {
        if (ch == kSeparator)
            ch = '/';
    }
    return slashed;
}

std::string CTempTree::Path(std::string_view relative) const {
    return m_strRoot + kSeparator + Native(relative);
}

void CTempTree::Build(const std::vector<std::string>& entries) const {
    for (const std::string& entry : entries) {
        // The arrow is looked for before the trailing '/', so "up -> ../" makes a link, not a
        // directory.
        const std::size_t arrow = entry.find(" -> ");
        if (arrow != std::string::npos) {
            const std::string link = Path(entry.substr(0, arrow));
            platform::MakeParents(link);
            // The target skips Path, so a relative one stays relative to the link's own directory;
            // 4 is the length of " -> ".
            platform::MakeLink(link, Native(entry.substr(arrow + 4)));
        } else if (entry.ends_with('/')) {
            // "src/" keeps its final separator through Path, so MakeParents creates src itself as
            // well.
            platform::MakeParents(Path(entry));
        } else {
            WriteFile(entry, "");
        }
    }
}

void CTempTree::WriteFile(std::string_view relative, std::string_view content) const {
    const std::string path = Path(relative);
    platform::MakeParents(path);
    platform::WriteBytes(path, content);
}

Listing ListWithEngine(const std::string& dir, bool fullPath, unsigned threads) {
    CFileScanner scanner;
    if (threads != 0) {
        scanner.m_nThreads = threads;
    }
    scanner.m_bRecursive = true;
    scanner.m_bFullPath = fullPath;
    scanner.Enumerate(Utf16FromFsBytes(dir));
    Listing listing;
    // The listing gets strings of its own, as the scanner is gone once this returns.
    for (const std::u16string_view entry : *scanner.m_pFiles)
        listing.files.push_back(FsBytesFromUtf16(entry));
    for (const std::u16string_view entry : *scanner.m_pDirs)
        listing.dirs.push_back(FsBytesFromUtf16(entry));
    return listing;
}

Listing ListWithScan(const std::string& dir, bool fullPath, const std::string& err) {
    std::vector<std::string> args = {ScanProgram(), "-r", "-0"};
    if (fullPath)
        args.push_back("-f");
    Listing listing;
    for (const bool dirs : {false, true}) {
        std::vector<std::string> argv = args;
        if (dirs)
            argv.push_back("--dirs");
        argv.push_back(dir);
        const RunResult run = RunProgram(argv);
        // EXPECT rather than ASSERT, which needs a void function; after a mismatch the output is
        // still split and the second run still happens.
        EXPECT_EQ(run.exitCode, err.empty() ? 0 : 1) << run.err;
        EXPECT_EQ(run.err, err);
        (dirs ? listing.dirs : listing.files) = SplitTerminated(run.out, '\0');
    }
    return listing;
}

std::vector<std::string> SplitTerminated(const std::string& text, char terminator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t end = text.find(terminator); end != std::string::npos;
         end = text.find(terminator, start)) {
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    // Text after the last terminator is kept as a part: "a,b" and "a,b," both give a and b, while
    // ",," gives two empty parts and "" none.
    if (start < text.size()) {
        parts.push_back(text.substr(start));
    }
    return parts;
}

RunResult RunScan(const std::vector<std::string>& arguments, const RunSetup& setup) {
    std::vector<std::string> argv = {ScanProgram()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return RunProgram(argv, setup);
}

RunResult RunProgram(const std::vector<std::string>& argv) {
    return RunProgram(argv, RunSetup{});
}

bool IsSanitizerBuild() {
    return ZENDREL_SANITIZED != 0;
}

std::size_t ThreadsSettledTo(std::size_t expected) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    std::size_t count = ThreadsOfThisProcess();
    // A count at or below expected returns at once, including the 0 of a system that cannot tell;
    // otherwise it is polled for about five seconds and the last count returned.
    while (count > expected && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        count = ThreadsOfThisProcess();
    }
    return count;
}

} // namespace fixture
