// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// CFileScanner on fixture trees: orders, filters, switches, links and loops,
// deep trees, odd names and odd start directories.
#include <algorithm>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "engine/dir_search.h"
#include "engine/file_scanner.h"
#include "engine/path_separator.h"
#include "engine/utf.h"
#include "tests/support/fixture.h"

namespace {

using fixture::CTempTree;
using Names = std::vector<std::string>;

struct Options {
    std::string excludeDirs{};
    std::string excludeFiles{};
    std::string includeDirs{};
    std::string includeFiles{};
    bool recursive = false;
    bool fullPath = false;
    bool noCaseDirs = false;
    bool noCaseFiles = false;
    unsigned threads = 1;
};

struct Listing {
    Names files;
    Names dirs;
};

Names Bytes(const StringList& list) {
    Names names;
    for (std::u16string_view entry : list) {
        names.push_back(FsBytesFromUtf16(entry));
    }
    return names;
}

void SetOptions(CFileScanner& scanner, const Options& options) {
    scanner.m_strExcludeDirs = Utf16FromFsBytes(options.excludeDirs);
    scanner.m_strExcludeFiles = Utf16FromFsBytes(options.excludeFiles);
    scanner.m_strIncludeDirs = Utf16FromFsBytes(options.includeDirs);
    scanner.m_strIncludeFiles = Utf16FromFsBytes(options.includeFiles);
    scanner.m_bRecursive = options.recursive;
    scanner.m_bFullPath = options.fullPath;
    scanner.m_bNoCaseDirs = options.noCaseDirs;
    scanner.m_bNoCaseFiles = options.noCaseFiles;
    scanner.m_nThreads = options.threads;
}

Listing Enumerate(CFileScanner& scanner, const std::string& startDir) {
    scanner.Enumerate(Utf16FromFsBytes(startDir));
    return {Bytes(*scanner.m_pFiles), Bytes(*scanner.m_pDirs)};
}

Listing Scan(const std::string& startDir, const Options& options = {}) {
    CFileScanner scanner;
    SetOptions(scanner, options);
    return Enumerate(scanner, startDir);
}

// Full paths below root, as paths relative to it; an entry outside root fails.
Names Relative(const Names& paths, const std::string& root) {
    Names relative;
    for (const std::string& path : paths) {
        EXPECT_TRUE(path.starts_with(root + fixture::kSeparator)) << path;
        relative.push_back(fixture::Slashed(path.substr(std::min(path.size(), root.size() + 1))));
    }
    return relative;
}

class FileScannerTest : public ::testing::Test {
protected:
    void TearDown() override { CDirSearch::SetFaultHookForTesting(nullptr); }
    CTempTree m_tree;
};

// Keeps what a walk hands on: the entries, and the directories it could not
// read ("path: reason") or enter ("path"), each path relative to root.
class CKeepingSink final : public CWalkSink {
public:
    explicit CKeepingSink(std::string root) : m_strRoot(std::move(root)) {}
    bool OnDirectory(DirListing& listing) override {
        StringList files;
        StringList dirs;
        MoveEntries(listing, Listed::Files, files);
        MoveEntries(listing, Listed::Dirs, dirs);
        for (std::u16string_view file : files) {
            m_listing.files.push_back(FsBytesFromUtf16(file));
        }
        for (std::u16string_view dir : dirs) {
            m_listing.dirs.push_back(FsBytesFromUtf16(dir));
        }
        return true;
    }
    void OnUnreadable(std::u16string_view path, const std::string& reason) override {
        m_arrUnreadable.push_back(RelativePath(path) + ": " + reason);
    }
    void OnNotEntered(std::u16string_view path, const std::string& reason) override {
        m_arrNotEntered.push_back(RelativePath(path));
        EXPECT_FALSE(reason.empty());
    }
    std::string RelativePath(std::u16string_view path) const {
        return Relative({FsBytesFromUtf16(path)}, m_strRoot).front();
    }

    std::string m_strRoot;
    Listing m_listing;
    Names m_arrUnreadable;
    Names m_arrNotEntered;
};

TEST_F(FileScannerTest, FilesInPreOrderAndDirectoriesInBlocksPerVisit) {
    m_tree.Build({"s.txt", "A/a.txt", "A/A1/a1.txt", "A/A1/A1x/a1x.txt", "B/b.txt", "B/B1/b1.txt"});
    Listing bare = Scan(m_tree.Root(), {.recursive = true});
    EXPECT_EQ(bare.files, (Names{"s.txt", "a.txt", "a1.txt", "a1x.txt", "b.txt", "b1.txt"}));
    EXPECT_EQ(bare.dirs, (Names{"A", "B", "A1", "A1x", "B1"}));

    Listing full = Scan(m_tree.Root(), {.recursive = true, .fullPath = true});
    EXPECT_EQ(
        Relative(full.files, m_tree.Root()),
        (Names{"s.txt", "A/a.txt", "A/A1/a1.txt", "A/A1/A1x/a1x.txt", "B/b.txt", "B/B1/b1.txt"}));
    EXPECT_EQ(Relative(full.dirs, m_tree.Root()), (Names{"A", "B", "A/A1", "A/A1/A1x", "B/B1"}));

    Listing flat = Scan(m_tree.Root());
    EXPECT_EQ(flat.files, (Names{"s.txt"}));
    EXPECT_EQ(flat.dirs, (Names{"A", "B"}));
}

TEST_F(FileScannerTest, SortsOrdinallyWhateverTheCaseSwitches) {
    m_tree.Build({"a.txt.bak", "b.txt", "a.txt", "B.txt", "_x", "d/", "D/", "c/"});
    for (bool noCase : {false, true}) {
        SCOPED_TRACE(noCase ? "ignoring case" : "case-sensitive");
        Listing listing = Scan(m_tree.Root(), {.noCaseDirs = noCase, .noCaseFiles = noCase});
        EXPECT_EQ(listing.files, (Names{"B.txt", "_x", "a.txt", "a.txt.bak", "b.txt"}));
        EXPECT_EQ(listing.dirs, (Names{"D", "c", "d"}));
    }
}

TEST_F(FileScannerTest, AppliesEachFilterAndSwitch) {
    m_tree.Build({"x.obj", "x.cpp", "x.h", "Makefile", " y.h", "README.TXT", "notes.txt",
                  "src/s.cpp", "src/src/ss.cpp", "src/lib/l.cpp", "docs/d.txt", "docs/src/ds.cpp",
                  ".svn/e.cpp", "obj/o.cpp", "lib/obj/lo.cpp", "lib/.svn/ls.cpp", "lib/k.h",
                  "Src/S.cpp"});
    const Names rootFiles = {" y.h",  "Makefile", "README.TXT", "notes.txt",
                             "x.cpp", "x.h",      "x.obj"};
    const Names rootDirs = {".svn", "Src", "docs", "lib", "obj", "src"};
    struct Row {
        const char* label;
        Options options;
        Names files;
        std::optional<Names> dirs; // unset: not what the row is about
    };
    const Row rows[] = {
        {"no patterns", {}, rootFiles, rootDirs},
        {"exclude *.obj, include *.*",
         {.excludeFiles = "*.obj", .includeFiles = "*.*"},
         {" y.h", "README.TXT", "notes.txt", "x.cpp", "x.h"},
         rootDirs},
        {"exclusion wins", {.excludeFiles = "x.*", .includeFiles = "x.*"}, {}, rootDirs},
        {"include texts of separators only",
         {.includeDirs = ";;", .includeFiles = ";"},
         {},
         Names{}},
        {"blank after semicolon", {.includeFiles = "*.cpp; *.h"}, {" y.h", "x.cpp"}, {}},
        {"patterns see bare names", {.includeFiles = "*/*"}, {}, {}},
        {"case-sensitive files", {.includeFiles = "*.txt"}, {"notes.txt"}, {}},
        {"ignoring case of files",
         {.includeFiles = "*.txt", .noCaseFiles = true},
         {"README.TXT", "notes.txt"},
         {}},
        {"case-sensitive dirs", {.includeDirs = "SRC", .includeFiles = "-"}, {}, Names{}},
        {"include dirs src, not entered", {.includeDirs = "src"}, rootFiles, Names{"src"}},
        {"include dirs src, recursive",
         {.includeDirs = "src", .recursive = true},
         {" y.h", "Makefile", "README.TXT", "notes.txt", "x.cpp", "x.h", "x.obj", "s.cpp",
          "ss.cpp"},
         Names{"src", "src"}},
        {"include dirs src, ignoring case",
         {.includeDirs = "src", .includeFiles = "*.cpp", .recursive = true, .noCaseDirs = true},
         {"x.cpp", "S.cpp", "s.cpp", "ss.cpp"},
         Names{"Src", "src", "src"}},
        {"exclude dirs .svn;obj, recursive",
         {.excludeDirs = ".svn;obj", .includeFiles = "*.cpp", .recursive = true},
         {"x.cpp", "S.cpp", "ds.cpp", "s.cpp", "l.cpp", "ss.cpp"},
         Names{"Src", "docs", "lib", "src", "src", "lib", "src"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        Listing listing = Scan(m_tree.Root(), row.options);
        EXPECT_EQ(listing.files, row.files);
        if (row.dirs) {
            EXPECT_EQ(listing.dirs, *row.dirs);
        }
    }
}

TEST_F(FileScannerTest, ListsTheSameNameTwiceWithoutFullPaths) {
    m_tree.Build({"a/same", "b/same"});
    EXPECT_EQ(Scan(m_tree.Root(), {.recursive = true}).files, (Names{"same", "same"}));
}

TEST_F(FileScannerTest, FollowsLinksAndEntersEachLinkTargetOnce) {
    m_tree.Build({"top/f", "top/self -> .", "top/up -> ..", "top/one/f1",
                  "top/one/to-two -> ../two", "top/two/f2", "top/two/to-one -> ../one",
                  "top/dangling -> nowhere", "top/to-file -> f", "outside/o",
                  "top/away -> ../outside"});
    Listing listing = Scan(m_tree.Path("top"), {.recursive = true, .fullPath = true});
    const std::string top = m_tree.Path("top");
    // Links to directories are directories, always listed; dangling links and
    // links to files are files. one/to-two reaches two before two's own name
    // does, so two is walked under both names; two/to-one comes after one was
    // entered, and self after top. up/outside is entered by its own name
    // although away entered outside first; up/top is on the path.
    EXPECT_EQ(Relative(listing.dirs, top),
              (Names{"away", "one", "self", "two", "up", "one/to-two", "one/to-two/to-one",
                     "two/to-one", "up/outside", "up/top"}));
    EXPECT_EQ(Relative(listing.files, top), (Names{"dangling", "f", "to-file", "away/o", "one/f1",
                                                   "one/to-two/f2", "two/f2", "up/outside/o"}));
}

// Each row is walked from "top"; a link is entered only where its target is
// reached first in walk order, and listed either way.
TEST_F(FileScannerTest, EntersALinkOnlyWhenItReachesItsTargetFirst) {
    struct Case {
        const char* name;
        std::vector<std::string> entries;
        Names files;
        Names dirs;
    };
    const std::vector<Case> cases = {
        {"an earlier sibling is not entered again", {"top/a/f", "top/b -> a"}, {"a/f"}, {"a", "b"}},
        {"a later sibling is listed under both names",
         {"top/a -> z", "top/z/f"},
         {"a/f", "z/f"},
         {"a", "z"}},
        {"of two links to one directory only the first is entered",
         {"t/f", "top/l1 -> ../t", "top/l2 -> ../t"},
         {"l1/f"},
         {"l1", "l2"}},
        {"the start, from deep inside",
         {"top/a/b/c/f", "top/a/b/c/start -> ../../.."},
         {"a/b/c/f"},
         {"a", "a/b", "a/b/c", "a/b/c/start"}},
        {"an outside directory whose links lead back in",
         {"top/in/f", "top/out -> ../outside", "outside/back -> ../top/in", "outside/top -> ../top",
          "outside/g"},
         {"in/f", "out/g"},
         {"in", "out", "out/back", "out/top"}},
        {"a link inside a linked directory",
         {"top/a -> ../x", "top/b -> ../y", "x/to-y -> ../y", "y/f"},
         {"a/to-y/f"},
         {"a", "b", "a/to-y"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTempTree tree;
        tree.Build(c.entries);
        const std::string top = tree.Path("top");
        Listing listing = Scan(top, {.recursive = true, .fullPath = true});
        EXPECT_EQ(Relative(listing.files, top), c.files);
        EXPECT_EQ(Relative(listing.dirs, top), c.dirs);
    }
}

// Enough directories that the walk's record of them grows several times,
// both before the first link asks it and after.
TEST_F(FileScannerTest, RemembersEveryDirectoryOfALargeWalk) {
    constexpr int kDirs = 600;
    const auto numbered = [](const char* prefix, int n) {
        char name[16];
        std::snprintf(name, sizeof name, "%s%03d", prefix, n);
        return std::string(name);
    };
    std::vector<std::string> entries;
    Names files;
    for (int n = 0; n < kDirs; ++n) {
        entries.push_back("top/" + numbered("d", n) + "/");
        entries.push_back("big/" + numbered("b", n) + "/f");
        files.push_back("e/" + numbered("b", n) + "/f");
    }
    // e comes after every d, and reaches big first; za and zb lead to
    // directories entered long before.
    entries.insert(entries.end(), {"top/e -> ../big", "top/za -> ../big/b300", "top/zb -> d123"});
    m_tree.Build(entries);
    const std::string top = m_tree.Path("top");
    Listing listing = Scan(top, {.recursive = true, .fullPath = true});
    EXPECT_EQ(Relative(listing.files, top), files);
    EXPECT_EQ(listing.dirs.size(), static_cast<std::size_t>(2 * kDirs + 3));
}

// The rule only decides what is entered: an excluded link is neither listed
// nor entered, and so does not use up its target.
TEST_F(FileScannerTest, AnExcludedLinkLeavesItsTargetToTheNext) {
    m_tree.Build({"t/f", "top/a -> ../t", "top/b -> ../t"});
    const std::string top = m_tree.Path("top");
    Listing listing = Scan(top, {.excludeDirs = "a", .recursive = true, .fullPath = true});
    EXPECT_EQ(Relative(listing.files, top), (Names{"b/f"}));
    EXPECT_EQ(Relative(listing.dirs, top), (Names{"b"}));
}

TEST_F(FileScannerTest, WalksATreeDeeperThanTheDescriptorLimit) {
    m_tree.Build({"deep/"});
    constexpr int kDepth = 1200;
    fixture::BuildChain(m_tree.Path("deep"), kDepth);
    Listing listing = Scan(m_tree.Path("deep"), {.recursive = true, .fullPath = true});
    ASSERT_EQ(listing.files.size(), static_cast<std::size_t>(kDepth));
    std::string expected = m_tree.Path("deep");
    for (int level = 0; level < kDepth; ++level) {
        expected += "/d";
        ASSERT_EQ(listing.files[static_cast<std::size_t>(level)], expected + "/f") << level;
    }
    EXPECT_EQ(listing.dirs.size(), static_cast<std::size_t>(kDepth));
}

// Each directory opens from its parent, so a path past the limit is listed
// like any other, with every thread count.
TEST_F(FileScannerTest, ListsPathsPastTheLimit) {
    m_tree.Build({"deep/"});
    // Two characters a level: deep enough to pass the limit by a margin.
    constexpr int kDepth = PATH_MAX / 2 + 100;
    fixture::BuildChain(m_tree.Path("deep"), kDepth);
    for (const unsigned threads : {1U, 4U}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        Listing listing =
            Scan(m_tree.Path("deep"), {.recursive = true, .fullPath = true, .threads = threads});
        ASSERT_EQ(listing.files.size(), static_cast<std::size_t>(kDepth));
        EXPECT_GT(listing.files.back().size(), static_cast<std::size_t>(PATH_MAX));
        std::string deepest = m_tree.Path("deep");
        for (int i = 0; i < kDepth; ++i) {
            deepest.append(1, fixture::kSeparator).append("d");
        }
        EXPECT_EQ(listing.files.back(), deepest.append(1, fixture::kSeparator).append("f"));
    }
}

// The walk keeps a stack of its own: the deepest tree is listed on a thread
// with a small stack, as the dialog's walk thread has, also when the sink
// ends the walk at the bottom and the whole path is torn down at once. (On
// Windows the tree is shallow, see DeepestChain: there it shows that the
// listing's calls fit such a stack.)
TEST_F(FileScannerTest, DepthCostsNoStack) {
    m_tree.Build({"deep/"});
    const auto depth = static_cast<std::size_t>(fixture::DeepestChain());
    fixture::BuildChain(m_tree.Path("deep"), static_cast<int>(depth));
    class CCountingSink final : public CWalkSink {
    public:
        explicit CCountingSink(std::size_t stopAt) : m_nStopAt(stopAt) {}
        bool OnDirectory(DirListing& listing) override {
            m_nFiles += listing.fileViews.size();
            return ++m_nDirs != m_nStopAt;
        }
        std::size_t m_nStopAt;
        std::size_t m_nDirs = 0;
        std::size_t m_nFiles = 0;
    };
    struct Row {
        const char* label;
        std::size_t stopAt; // the directory the sink ends the walk at, 0 for none
        std::size_t files;
    };
    // deep/ holds only d; each level below holds f and, but for the last, d.
    const Row rows[] = {
        {"to the bottom", 0, depth},
        {"ended by the sink a level above the bottom", depth, depth - 1},
    };
    for (const Row& row : rows) {
        for (const unsigned threads : {1U, 4U}) {
            SCOPED_TRACE(std::string(row.label) + ", " + std::to_string(threads) + " threads");
            CCountingSink sink(row.stopAt);
            bool whole = false;
            fixture::RunOnSmallStack(64 * 1024, [&] {
                CFileScanner scanner;
                scanner.m_bRecursive = true;
                scanner.m_nThreads = threads;
                whole = scanner.Enumerate(Utf16FromFsBytes(m_tree.Path("deep")), sink);
            });
            EXPECT_EQ(whole, row.stopAt == 0);
            EXPECT_EQ(sink.m_nFiles, row.files);
        }
    }
}

// A link is entered, or named. One whose end cannot be examined is listed as
// a file, as a dangling one is, and named as a directory the walk cannot
// read; a chain longer than one lookup follows is followed a link at a time,
// up to the walk's own bound. Permissions bind only an unprivileged user.
TEST_F(FileScannerTest, ALinkIsEnteredOrNamed) {
    std::vector<std::string> entries = {"out/inside",
                                        "priv/inner/x",
                                        "ro/shut -> ../out",
                                        "top/closed -> ../priv/inner",
                                        "top/far -> ../chain/c44",
                                        "top/farther -> ../long/k1000",
                                        "chain/c0 -> ../out",
                                        "long/k0 -> ../out"};
    // far is 46 links from out, farther 1,002.
    for (int i = 1; i <= 1000; ++i) {
        const std::string previous = std::to_string(i - 1);
        if (i <= 44) {
            entries.push_back("chain/c" + std::to_string(i) + " -> c" + previous);
        }
        entries.push_back("long/k" + std::to_string(i) + " -> k" + previous);
    }
    m_tree.Build(entries);
    ASSERT_EQ(chmod(m_tree.Path("priv").c_str(), 0600), 0);
    ASSERT_EQ(chmod(m_tree.Path("ro").c_str(), 0444), 0);
    struct Row {
        const char* start;
        Names files;
        Names dirs;
        Names unreadable;
    };
    const Row rows[] = {
        {"top",
         {"top/closed", "top/farther", "top/far/inside"},
         {"top/far"},
         {"top/closed: Permission denied",
          "top/farther: Too many levels of symbolic links (more than 1000 links followed)"}},
        // Readable, so listed, but not searchable, so nothing in it is examined.
        {"ro", {"ro/shut"}, {}, {"ro/shut: Permission denied"}},
    };
    const std::string why = fixture::RunUnprivileged([&] {
        for (const Row& row : rows) {
            for (const unsigned threads : {1U, 4U}) {
                SCOPED_TRACE(std::string(row.start) + ", " + std::to_string(threads) + " threads");
                CFileScanner scanner;
                scanner.m_bRecursive = true;
                scanner.m_bFullPath = true;
                scanner.m_nThreads = threads;
                CKeepingSink sink(m_tree.Root());
                scanner.Enumerate(Utf16FromFsBytes(m_tree.Path(row.start)), sink);
                EXPECT_EQ(Relative(sink.m_listing.files, m_tree.Root()), row.files);
                EXPECT_EQ(Relative(sink.m_listing.dirs, m_tree.Root()), row.dirs);
                EXPECT_EQ(sink.m_arrUnreadable, row.unreadable);
            }
        }
    });
    ASSERT_EQ(why, "");
}

// A directory whose file system gives it no identity is entered by its own
// name; a link to one is listed but never entered, as no loop can be ruled
// out, and the walk names it, whether the link's listing or the directory it
// opens lacks the identity. A link refused by the rule itself is not named.
TEST_F(FileScannerTest, ALinkToADirectoryOfUnknownIdentityIsNamed) {
    struct Row {
        const char* name;
        std::vector<std::string> entries;
        // Directories that open with no identity, and directories whose
        // links lead to directories of no identity.
        Names opensUnknown;
        Names linksUnknown;
        Names files;
        Names dirs;
        Names notEntered;
    };
    const Row rows[] = {
        {"by their own names, nested, they are entered",
         {"top/a/b/f", "top/a/g"},
         {"top", "top/a", "top/a/b"},
         {},
         {"a/g", "a/b/f"},
         {"a", "a/b"},
         {}},
        {"a link whose listing gives no identity",
         {"top/a -> z", "top/z/f"},
         {},
         {"top"},
         {"z/f"},
         {"a", "z"},
         {"a"}},
        {"a link that opens with no identity",
         {"top/a -> z", "top/z/f"},
         {"top/a"},
         {},
         {"z/f"},
         {"a", "z"},
         {"a"}},
        {"a link to a directory entered before is refused, not named",
         {"top/z/f", "top/zz -> z"},
         {},
         {},
         {"z/f"},
         {"z", "zz"},
         {}},
    };
    // The dialog hears only of directories it could not read: the default
    // counts a directory not entered among them.
    class CUnreadSink final : public CWalkSink {
    public:
        bool OnDirectory(DirListing&) override { return true; }
        void OnUnreadable(std::u16string_view, const std::string&) override { ++m_nUnread; }
        std::size_t m_nUnread = 0;
    };
    for (const Row& row : rows) {
        [[maybe_unused]] const bool links =
            std::any_of(row.entries.begin(), row.entries.end(),
                        [](const std::string& e) { return e.find(" -> ") != std::string::npos; });
#ifdef _WIN32
        // Wine makes no symbolic links.
        if (links) {
            continue;
        }
#endif
        CTempTree tree;
        tree.Build(row.entries);
        const auto among = [&tree](const Names& dirs, const std::u16string& path) {
            return std::any_of(dirs.begin(), dirs.end(), [&](const std::string& dir) {
                return path == Utf16FromFsBytes(tree.Path(dir)) + kPathSeparator;
            });
        };
        CDirSearch::SetFaultHookForTesting([&](const std::u16string& path, long entry) {
            const bool unknown = entry == -1  ? among(row.opensUnknown, path)
                                 : entry >= 0 ? among(row.linksUnknown, path)
                                              : false;
            return unknown ? CDirSearch::Fault::NoIdentity : CDirSearch::Fault::None;
        });
        const std::string top = tree.Path("top");
        for (const unsigned threads : {1U, 4U}) {
            SCOPED_TRACE(std::string(row.name) + ", " + std::to_string(threads) + " threads");
            CFileScanner scanner;
            scanner.m_bRecursive = true;
            scanner.m_bFullPath = true;
            scanner.m_nThreads = threads;
            CKeepingSink sink(top);
            scanner.Enumerate(Utf16FromFsBytes(top), sink);
            EXPECT_EQ(Relative(sink.m_listing.files, top), row.files);
            EXPECT_EQ(Relative(sink.m_listing.dirs, top), row.dirs);
            EXPECT_EQ(sink.m_arrNotEntered, row.notEntered);
            EXPECT_EQ(sink.m_arrUnreadable, Names{});
            CUnreadSink unread;
            scanner.Enumerate(Utf16FromFsBytes(top), unread);
            EXPECT_EQ(unread.m_nUnread, row.notEntered.size());
        }
        CDirSearch::SetFaultHookForTesting(nullptr);
    }
}

TEST_F(FileScannerTest, KeepsOddNamesByteForByte) {
    const Names odd = {"caf\xE9",          "caf\xC3\xA9", "new\nline",  "back\\slash", "\xFF\xFE",
                       "\xF0\x9F\x98\x80", " lead",       "semi;colon", "star*q?"};
    Names entries;
    for (const std::string& name : odd) {
        entries.push_back("dir/" + name);
    }
    m_tree.Build(entries);
    Listing listing = Scan(m_tree.Path("dir"), {.fullPath = true});
    ASSERT_EQ(listing.files.size(), odd.size());
    for (const std::string& path : listing.files) {
        EXPECT_EQ(::access(path.c_str(), F_OK), 0) << path;
    }
    Names bare = Relative(listing.files, m_tree.Path("dir"));
    std::sort(bare.begin(), bare.end());
    Names sorted = odd;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(bare, sorted);
}

TEST_F(FileScannerTest, TakesTheStartDirectoryAsGiven) {
    m_tree.Build({"dir/f", "dir/sub/g", "plain"});
    const Names dirFiles = {m_tree.Path("dir/f")};
    struct Row {
        const char* label;
        std::string start;
        Names files;
    };
    const Row rows[] = {
        {"as is", m_tree.Path("dir"), dirFiles},
        {"one trailing separator", m_tree.Path("dir") + fixture::kSeparator, dirFiles},
        {"two trailing separators",
         m_tree.Path("dir") + fixture::Native("//"),
         {m_tree.Path("dir") + fixture::Native("//f")}},
        {"missing", m_tree.Path("missing"), {}},
        {"a file", m_tree.Path("plain"), {}},
        {"empty", "", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        Listing listing = Scan(row.start, {.fullPath = true});
        EXPECT_EQ(listing.files, row.files);
        if (row.files.empty()) {
            EXPECT_TRUE(listing.dirs.empty());
        }
    }
}

TEST_F(FileScannerTest, RelativeStartStaysRelative) {
    m_tree.Build({"dir/f"});
    char cwd[PATH_MAX];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(::chdir(m_tree.Root().c_str()), 0);
    Listing listing = Scan("dir", {.fullPath = true});
    ASSERT_EQ(::chdir(cwd), 0);
    EXPECT_EQ(listing.files, (Names{fixture::Native("dir/f")}));
}

TEST_F(FileScannerTest, ListsTheRootWithOneSeparator) {
    Listing listing = Scan("/", {.fullPath = true});
    ASSERT_FALSE(listing.dirs.empty());
    for (const std::string& dir : listing.dirs) {
        EXPECT_TRUE(dir.size() > 1 && dir[0] == '/' && dir[1] != '/') << dir;
    }
    EXPECT_NE(std::find(listing.dirs.begin(), listing.dirs.end(), "/tmp"), listing.dirs.end());
}

TEST_F(FileScannerTest, AnUnreadableSubdirectoryIsListedAndContributesNothing) {
    m_tree.Build({"a/x", "b/y", "b/deeper/z", "c/w"});
    CDirSearch::SetFaultHookForTesting([](const std::u16string& path, long entry) {
        return entry < 0 && path.ends_with(std::u16string{kPathSeparator, u'b', kPathSeparator});
    });
    Listing listing = Scan(m_tree.Root(), {.recursive = true});
    EXPECT_EQ(listing.dirs, (Names{"a", "b", "c"}));
    EXPECT_EQ(listing.files, (Names{"x", "w"}));
}

TEST_F(FileScannerTest, AListingThatBreaksOffKeepsWhatWasRead) {
    m_tree.Build({"d/1", "d/2", "d/3", "d/4"});
    CDirSearch::SetFaultHookForTesting(
        [](const std::u16string&, long entry) { return entry == 2; });
    // Which two entries come first is the file system's order; two of them
    // survive, sorted.
    Names files = Scan(m_tree.Path("d")).files;
    ASSERT_EQ(files.size(), 2u);
    EXPECT_LT(files[0], files[1]);
}

TEST_F(FileScannerTest, AnUnreadableDirectoryContributesNothing) {
    m_tree.Build({"open/f", "shut/g"});
    ASSERT_EQ(::chmod(m_tree.Path("shut").c_str(), 0), 0);
    const std::string why = fixture::RunUnprivileged([this] {
        Listing listing = Scan(m_tree.Root(), {.recursive = true});
        EXPECT_EQ(listing.dirs, (Names{"open", "shut"}));
        EXPECT_EQ(listing.files, (Names{"f"}));
    });
    if (!why.empty())
        GTEST_SKIP() << why;
}

TEST_F(FileScannerTest, AMissingLocaleStillMatchesIgnoringCase) {
    m_tree.Build({"A.TXT", "b.txt", "c.cpp"});
    fixture::SetEnvironment("LC_ALL", "xx_NOWHERE.UTF-8");
    Listing listing = Scan(m_tree.Root(), {.includeFiles = "*.txt", .noCaseFiles = true});
    fixture::SetEnvironment("LC_ALL", nullptr);
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(listing.files, (Names{"A.TXT", "b.txt"}));
}

// The walk folds by the user's locale, and the matcher must follow it even
// for ASCII: in Turkish 'I' is the capital of the dotless U+0131.
TEST_F(FileScannerTest, IgnoringCaseFollowsTheUsersLocale) {
    const std::string turkish = fixture::TurkishLocale();
    if (turkish.empty()) {
        GTEST_SKIP() << "no localedef or no Turkish locale sources";
    }
    m_tree.Build({"i.txt", "I.txt", "\xC4\xB1.txt"});
    fixture::SetEnvironment("LC_ALL", turkish.c_str());
    Listing listing = Scan(m_tree.Root(), {.includeFiles = "I.TXT", .noCaseFiles = true});
    fixture::SetEnvironment("LC_ALL", "C");
    Listing plain = Scan(m_tree.Root(), {.includeFiles = "I.TXT", .noCaseFiles = true});
    fixture::SetEnvironment("LC_ALL", nullptr);
    EXPECT_EQ(listing.files, (Names{"I.txt", "\xC4\xB1.txt"}));
    EXPECT_EQ(plain.files, (Names{"I.txt", "i.txt"}));
}

// A scanner used again gives what a fresh one gives: nothing of the first
// run's patterns, switches or case fold is left over.
TEST_F(FileScannerTest, AScannerUsedAgainGivesWhatAFreshOneGives) {
    m_tree.Build(
        {"src/a.cpp", "src/a.h", "src/obj/o.cpp", "Doc/R.TXT", "doc/r.txt", "top.cpp", "top.H"});
    struct Row {
        const char* label;
        Options first;
        Options second;
    };
    const Row rows[] = {
        {"include *.cpp, then *.h",
         {.includeFiles = "*.cpp", .recursive = true},
         {.includeFiles = "*.h", .recursive = true}},
        {"exclude obj, then nothing",
         {.excludeDirs = "obj", .recursive = true},
         {.recursive = true}},
        {"ignoring case, then not",
         {.includeFiles = "*.h;*.txt", .noCaseFiles = true},
         {.includeFiles = "*.h;*.txt"}},
        {"include doc ignoring case, then exactly",
         {.includeDirs = "doc", .recursive = true, .noCaseDirs = true},
         {.includeDirs = "doc", .recursive = true}},
        {"four threads and full paths, then one and names",
         {.recursive = true, .fullPath = true, .threads = 4},
         {.recursive = true}},
        {"recursive, then not", {.recursive = true}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        CFileScanner scanner;
        SetOptions(scanner, row.first);
        Enumerate(scanner, m_tree.Root());
        SetOptions(scanner, row.second);
        const Listing again = Enumerate(scanner, m_tree.Root());
        const Listing fresh = Scan(m_tree.Root(), row.second);
        EXPECT_EQ(again.files, fresh.files);
        EXPECT_EQ(again.dirs, fresh.dirs);
    }
}

// Two scanners on two threads at once, each with workers and its own
// patterns and case fold: each gives what it gives alone. Under
// ThreadSanitizer this also shows that they share nothing unguarded.
TEST_F(FileScannerTest, TwoScannersRunAtOnce) {
    std::vector<std::string> entries;
    for (int i = 0; i < 40; ++i) {
        std::string dir = "d";
        dir.append(std::to_string(i)).append(i % 2 == 0 ? "/Sub/" : "/sub/");
        entries.push_back(dir);
        entries.back().append("F").append(std::to_string(i)).append(".CPP");
        entries.push_back(dir);
        entries.back().append("f").append(std::to_string(i)).append(".h");
    }
    m_tree.Build(entries);
    const Options options[] = {
        {.includeDirs = "d1*;sub",
         .includeFiles = "*.cpp",
         .recursive = true,
         .fullPath = true,
         .noCaseDirs = true,
         .noCaseFiles = true,
         .threads = 4},
        {.excludeFiles = "*.CPP", .recursive = true, .threads = 4},
    };
    const Listing alone[] = {Scan(m_tree.Root(), options[0]), Scan(m_tree.Root(), options[1])};
    ASSERT_EQ(alone[0].files.size(), 11u);
    ASSERT_EQ(alone[1].files.size(), 40u);
    Listing together[2][5];
    {
        std::vector<std::thread> threads;
        for (int which = 0; which < 2; ++which) {
            threads.emplace_back([&, which] {
                CFileScanner scanner;
                SetOptions(scanner, options[which]);
                for (Listing& listing : together[which]) {
                    listing = Enumerate(scanner, m_tree.Root());
                }
            });
        }
        for (std::thread& thread : threads) {
            thread.join();
        }
    }
    for (int which = 0; which < 2; ++which) {
        for (const Listing& listing : together[which]) {
            EXPECT_EQ(listing.files, alone[which].files);
            EXPECT_EQ(listing.dirs, alone[which].dirs);
        }
    }
}

TEST_F(FileScannerTest, FreesItsResultsWithItself) {
    m_tree.Build({"f"});
    auto scanner = std::make_unique<CFileScanner>();
    ASSERT_NE(scanner->m_pFiles, nullptr);
    ASSERT_NE(scanner->m_pDirs, nullptr);
    scanner->Enumerate(Utf16FromFsBytes(m_tree.Root()));
    EXPECT_EQ(scanner->m_pFiles->Count(), 1u);
    scanner->Enumerate(u"");
    EXPECT_TRUE(scanner->m_pFiles->IsEmpty());
}

} // namespace
