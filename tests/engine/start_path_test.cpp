// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// The start directory as the user typed it, whatever form it takes: on Windows the path rules
// would take a trailing dot or blank off its last name and list the sibling without one.
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "engine/file_scanner.h"
#include "engine/utf.h"
#include "tests/support/fixture.h"

namespace {

using fixture::CTempTree;

std::vector<std::string> FilesOf(const std::string& start) {
    CFileScanner scanner;
    scanner.Enumerate(Utf16FromFsBytes(start));
    std::vector<std::string> files;
    for (std::u16string_view entry : *scanner.m_pFiles) {
        files.push_back(FsBytesFromUtf16(entry));
    }
    return files;
}

// Siblings y and "y.", b and "b ", each start typed relative, from ".",
// through "..", absolute, and on Windows from the drive's root and relative
// to the drive: the files of the one typed, never of its sibling. The
// dialog's field reaches the same walk.
TEST(StartPath, ANameEndingInADotOrBlankIsTakenAsTyped) {
    CTempTree tree;
    tree.Build({"wd/y/in-y", "wd/y./in-y.", "wd/b/in-b", "wd/b /in-b "});
    const std::string wd = tree.Path("wd");
    const std::string sep(1, fixture::kSeparator);
    struct Row {
        std::string start;
        std::string file;
    };
    std::vector<Row> rows = {
        {"y.", "in-y."},
        {"." + sep + "y.", "in-y."},
        {".." + sep + "wd" + sep + "y.", "in-y."},
        {wd + sep + "y.", "in-y."},
        {wd + sep + ".." + sep + "wd" + sep + "y." + sep + "." + sep, "in-y."},
        {"b ", "in-b "},
        {wd + sep + "b ", "in-b "},
        {"y", "in-y"},
    };
    if (wd.size() > 2 && wd[1] == ':') {
        // A drive: the same directory from the drive's root, and relative to
        // the drive's current directory.
        rows.push_back({wd.substr(2) + sep + "y.", "in-y."});
        rows.push_back({wd.substr(0, 2) + "y.", "in-y."});
        rows.push_back({wd.substr(0, 2) + "b ", "in-b "});
    }
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(std::filesystem::u8path(wd));
    for (const Row& row : rows) {
        EXPECT_EQ(FilesOf(row.start), std::vector<std::string>{row.file}) << row.start;
    }
    std::filesystem::current_path(before);
}

} // namespace
