// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// The directory-listing facade on its own: reuse across directories, and
// opening below a kept base.
#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "engine/dir_search.h"
#include "engine/utf.h"
#include "tests/support/fixture.h"

namespace {

std::vector<std::string> ListAll(CDirSearch& search) {
    std::vector<std::string> names;
    std::u16string name;
    bool isDirectory = false;
    while (search.Next(name, isDirectory)) {
        names.push_back(FsBytesFromUtf16(name) + (isDirectory ? "/" : ""));
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::u16string U16(const std::string& path) {
    return Utf16FromFsBytes(path);
}

TEST(DirSearchTest, ListsEachDirectoryWithoutDotEntries) {
    fixture::CTempTree tree;
    tree.Build({"a/", "a/x", "b/", "b/y/", "f"});
    CDirSearch search;
    ASSERT_TRUE(search.Open(U16(tree.Root() + "/")));
    EXPECT_EQ(ListAll(search), (std::vector<std::string>{"a/", "b/", "f"}));
    ASSERT_TRUE(search.Open(U16(tree.Path("b") + "/")));
    EXPECT_EQ(ListAll(search), (std::vector<std::string>{"y/"}));
    EXPECT_FALSE(search.Open(U16(tree.Path("f") + "/"))) << "a file is not a directory";
    EXPECT_FALSE(search.Open(U16(tree.Path("missing") + "/")));
}

// A kept directory is a base for the paths below it: they open from it by
// what follows its path, however long that is and however many links it
// passes, so a rename of the base's own path does not matter once it is kept.
TEST(DirSearchTest, OpensBelowAKeptBase) {
    fixture::CTempTree tree;
    tree.Build({"a/", "a/b/", "a/b/c/", "a/b/c/inner", "a/l1 -> b", "a/l1x -> l1/c"});
    CDirSearch search;
    CDirBase base;
    ASSERT_EQ(search.OpenFrom(nullptr, U16(tree.Path("a") + "/")), DirOpen::Opened);
    if (!search.KeepAsBase(base)) {
        GTEST_SKIP() << "this platform opens every directory by its whole path";
    }
    EXPECT_TRUE(base.IsOpen());
    std::filesystem::rename(tree.Path("a"), tree.Path("moved"));
    const std::string below[] = {"b/c/", "l1/c", "l1x/"};
    for (const std::string& rest : below) {
        SCOPED_TRACE(rest);
        ASSERT_EQ(search.OpenFrom(&base, U16(fixture::Native(rest))), DirOpen::Opened)
            << search.ErrorText();
        EXPECT_EQ(ListAll(search), (std::vector<std::string>{"inner"}));
    }
    EXPECT_EQ(search.OpenFrom(&base, U16(fixture::Native("missing/"))), DirOpen::Failed);
    EXPECT_EQ(search.ErrorText(), "No such file or directory");
    base.Close();
    EXPECT_EQ(search.OpenFrom(&base, U16(tree.Path("a") + "/b/")), DirOpen::Failed)
        << "a closed base opens the path as given, which is gone";
}

// The identity names the directory, however its path is spelled.
TEST(DirSearchTest, IdentityIsTheDirectoryNotThePath) {
    fixture::CTempTree tree;
    tree.Build({"d/", "d/sub/", "e/"});
    CDirSearch search;
    const auto identityOf = [&search](const std::string& path) {
        EXPECT_TRUE(search.Open(U16(path))) << path;
        return search.Identity();
    };
    const DirIdentity d = identityOf(tree.Path("d"));
    EXPECT_EQ(identityOf(tree.Path("d") + fixture::kSeparator), d);
    EXPECT_EQ(identityOf(tree.Path("d/sub/..")), d);
    EXPECT_EQ(identityOf(tree.Path("e/../d")), d);
    EXPECT_NE(identityOf(tree.Path("e")), d);
    EXPECT_NE(identityOf(tree.Path("d/sub")), d);
}

// A link's target identity comes with its listing, and only for a link that
// leads to a directory.
TEST(DirSearchTest, GivesTheTargetOfALinkToADirectory) {
    fixture::CTempTree tree;
    tree.Build({"d/", "d/f", "to-d -> d", "to-f -> d/f", "dangling -> nowhere"});
    CDirSearch search;
    ASSERT_TRUE(search.Open(U16(tree.Path("d"))));
    const DirIdentity d = search.Identity();
    ASSERT_TRUE(search.Open(U16(tree.Root())));
    std::u16string name;
    bool isDirectory = false;
    std::vector<std::string> links;
    while (search.Next(name, isDirectory)) {
        DirIdentity target;
        if (search.LinkTarget(target)) {
            EXPECT_EQ(target, d);
            links.push_back(FsBytesFromUtf16(name));
        }
    }
    EXPECT_EQ(links, (std::vector<std::string>{"to-d"}));
    DirIdentity target;
    EXPECT_FALSE(search.LinkTarget(target)) << "nothing is left over after the end";
}

} // namespace
