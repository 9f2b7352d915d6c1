// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// Hostile trees, each walked by the engine and by zendrel-scan: link loops,
// a tree deeper than the path limit, a very wide directory, odd names, a tree
// that changes while it is read, and an unreadable directory.
#include <algorithm>
#include <climits>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/dir_search.h"
#include "engine/file_scanner.h"
#include "engine/utf.h"
#include "tests/support/fixture.h"

namespace {

using namespace fixture;

using Names = std::vector<std::string>;

// Both front doors must give exactly the expected listing.
// err: what zendrel-scan says on stderr about that walk.
void ExpectListing(const std::string& dir, const Listing& expected, bool fullPath = true,
                   const std::string& err = "") {
    const Listing engine = ListWithEngine(dir, fullPath);
    EXPECT_EQ(engine.files, expected.files) << "engine files";
    EXPECT_EQ(engine.dirs, expected.dirs) << "engine directories";
    const Listing scan = ListWithScan(dir, fullPath, err);
    EXPECT_EQ(scan.files, expected.files) << "zendrel-scan files";
    EXPECT_EQ(scan.dirs, expected.dirs) << "zendrel-scan directories";
}

Names Prefixed(const std::string& prefix, const Names& names) {
    Names out;
    for (const std::string& name : names)
        out.push_back(prefix + "/" + name);
    return out;
}

// The engine's order: ordinal over UTF-16 units, which is not byte order
// once names hold four-byte sequences or escaped bytes.
void SortOrdinal(Names& names) {
    std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return Utf16FromFsBytes(a) < Utf16FromFsBytes(b);
    });
}

class CScopedFaultHook {
public:
    explicit CScopedFaultHook(CDirSearch::FaultHook hook) {
        CDirSearch::SetFaultHookForTesting(std::move(hook));
    }
    ~CScopedFaultHook() { CDirSearch::SetFaultHookForTesting(nullptr); }
    CScopedFaultHook(const CScopedFaultHook&) = delete;
    CScopedFaultHook& operator=(const CScopedFaultHook&) = delete;
};

// Whether the facade's path names the directory dir (given in bytes).
bool IsPathOf(const std::u16string& path, const std::string& dir) {
    std::string bytes = FsBytesFromUtf16(path);
    while (bytes.size() > 1 && bytes.back() == '/')
        bytes.pop_back();
    return bytes == dir;
}

TEST(HostileTree, LinkLoopsEndAndDanglingLinksAreFiles) {
    CTempTree tree;
    tree.Build({"self -> self", "dot -> .", "d/f.txt", "d/up -> ..", "x/fx", "x/toy -> ../y",
                "y/fy", "y/tox -> ../x", "dangling -> nowhere", "filelink -> d/f.txt"});
    const std::string r = tree.Root();
    // Every link is listed; x/toy is the first to reach y and so is entered,
    // while x/toy/tox and y/tox lead to x, which was entered already.
    ExpectListing(r, {{r + "/dangling", r + "/filelink", r + "/self", r + "/d/f.txt", r + "/x/fx",
                       r + "/x/toy/fy", r + "/y/fy"},
                      {r + "/d", r + "/dot", r + "/x", r + "/y", r + "/d/up", r + "/x/toy",
                       r + "/x/toy/tox", r + "/y/tox"}});
}

// 24 levels, each with a file and two links to the next level: 2^23 paths,
// of which the walk takes only the first to reach each level.
TEST(HostileTree, SharedLinksAreEnteredOnceEach) {
    constexpr int kLevels = 24;
    const auto level = [](int n) { return std::string(n < 10 ? "L0" : "L") + std::to_string(n); };
    std::vector<std::string> entries;
    for (int n = 0; n < kLevels; ++n) {
        entries.push_back(level(n) + "/f");
        if (n + 1 < kLevels) {
            entries.push_back(level(n) + "/a -> ../" + level(n + 1));
            entries.push_back(level(n) + "/b -> ../" + level(n + 1));
        }
    }
    CTempTree tree;
    tree.Build(entries);
    const std::string r = tree.Root();
    // L00 reaches every level through its chain of a links; each level is
    // then entered once more by its own name, and no b link is entered.
    Names files{r + "/L00/f"};
    std::string chain = r + "/L00";
    for (int n = 1; n < kLevels; ++n) {
        chain += "/a";
        files.push_back(chain + "/f");
    }
    for (int n = 1; n < kLevels; ++n) {
        files.push_back(r + "/" + level(n) + "/f");
    }
    const Listing engine = ListWithEngine(r);
    EXPECT_EQ(engine.files, files);
    // The levels below the root, and the two links of each of the 2 * 24 - 1
    // visits but the two of the last level.
    EXPECT_EQ(engine.dirs.size(), static_cast<std::size_t>(kLevels + 2 * (2 * kLevels - 3)));
    EXPECT_EQ(ListWithScan(r).files, files);
}

// A chain of 3,000 directories "d", each holding a file "f": far past the
// path limit, and with only 256 descriptors to go round.
TEST(HostileTree, DeepTreeIsListedWhole) {
    constexpr int kLevels = 3000;
    CTempTree tree;
    {
        int fd = open(tree.Root().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        for (int level = 0; level < kLevels && fd >= 0; ++level) {
            close(openat(fd, "f", O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
            ASSERT_EQ(mkdirat(fd, "d", 0755), 0) << "level " << level;
            const int child = openat(fd, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            close(fd);
            fd = child;
        }
        ASSERT_GE(fd, 0);
        close(fd);
    }
    Names files;
    Names dirs;
    std::string dir = tree.Root();
    for (int level = 0; level < kLevels; ++level) {
        files.push_back(dir + "/f");
        dir += "/d";
        dirs.push_back(dir);
    }

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit low = saved;
    low.rlim_cur = std::min<rlim_t>(saved.rlim_cur, 256);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    const Listing engine = ListWithEngine(tree.Root(), true, 1);
    const Listing scan = ListWithScan(tree.Root());
    // Every worker holds a descriptor while it reads, so many of them must
    // still fit, and change nothing.
    const Listing threaded = ListWithEngine(tree.Root(), true, 16);
    setrlimit(RLIMIT_NOFILE, &saved);
    EXPECT_EQ(threaded.files, engine.files);
    EXPECT_EQ(threaded.dirs, engine.dirs);

    // Every directory opens from its parent, so the path limit drops
    // nothing.
    for (const Listing* listing : {&engine, &scan}) {
        SCOPED_TRACE(listing == &engine ? "engine" : "zendrel-scan");
        EXPECT_TRUE(listing->files == files) << listing->files.size() << " files";
        EXPECT_TRUE(listing->dirs == dirs) << listing->dirs.size() << " directories";
    }
    EXPECT_EQ(scan.files, engine.files);
}

// 200,000 files in one directory, named by their number so that ordinal
// order ("10" before "9") differs from the order they were made in.
TEST(HostileTree, WideDirectoryIsListedWholeAndSorted) {
    constexpr int kEntries = 200'000;
    CTempTree tree;
    Names names;
    {
        const int fd = open(tree.Root().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        for (int i = 0; i < kEntries; ++i) {
            names.push_back(std::to_string(i));
            const int file = openat(fd, names.back().c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            ASSERT_GE(file, 0) << names.back();
            close(file);
        }
        close(fd);
    }
    std::sort(names.begin(), names.end());
    ExpectListing(tree.Root(), {names, {}}, false);

    const RunResult count = RunProgram({ScanProgram(), "--count", tree.Root()});
    EXPECT_EQ(count.exitCode, 0) << count.err;
    EXPECT_EQ(count.out, "Found 200000 files.\n");
}

// Names a shell or a line-based reader would trip over, bytes that are not
// UTF-8, and names as long as the file system allows; a few are also directories, to show the walk
// opens them by their exact bytes.
TEST(HostileTree, OddNamesAreListedByteExact) {
    const Names oddNames = {"new\nline",
                            "back\\slash",
                            "-leading-dash",
                            "--help",
                            "-0",
                            " leading blank",
                            "trailing blank ",
                            "double\"quote",
                            "single'quote",
                            "$(touch pwned)",
                            "`backtick`",
                            "semi;colon",
                            "pipe|bar",
                            "star*",
                            "question?",
                            "tab\tname",
                            "cr\rname",
                            "invalid-\xff\xfe",
                            "latin1-caf\xe9",
                            "overlong-\xc0\xaf",
                            "surrogate-\xed\xa0\x80",
                            "utf8-caf\xc3\xa9",
                            "emoji-\xf0\x9f\x98\x80",
                            "#hash",
                            std::string(NAME_MAX, 'n'),
                            std::string(NAME_MAX, '\xe9')};
    const Names oddDirs = {"dir\nnewline", "dir\\backslash", "-dir", "dir-\xff", "dir;semi"};
    CTempTree tree;
    std::vector<std::string> entries = oddNames;
    for (const std::string& dir : oddDirs)
        entries.push_back(dir + "/inside");
    tree.Build(entries);
    const std::string r = tree.Root();

    Names files = oddNames;
    SortOrdinal(files);
    Names dirs = oddDirs;
    SortOrdinal(dirs);
    Names expectedFiles = Prefixed(r, files);
    for (const std::string& dir : dirs)
        expectedFiles.push_back(r + "/" + dir + "/inside");
    ExpectListing(r, {expectedFiles, Prefixed(r, dirs)});

    Names bareFiles = files;
    bareFiles.insert(bareFiles.end(), dirs.size(), "inside");
    ExpectListing(r, {bareFiles, dirs}, false);

    // Newline-terminated output is byte-exact too, ambiguous as it is.
    const RunResult lines = RunProgram({ScanProgram(), "-r", "-f", r});
    std::string expected;
    for (const std::string& path : expectedFiles)
        expected += path + "\n";
    EXPECT_EQ(lines.exitCode, 0) << lines.err;
    EXPECT_EQ(lines.out, expected);
}

class ChangingTree : public testing::Test {
protected:
    void SetUp() override {
        m_tree.Build({"top.txt", "a/a1.txt", "a/a2.txt", "a/sub/s.txt", "b/b.txt", "c/c.txt"});
    }

    std::string P(std::string_view relative) const { return m_tree.Path(relative); }

    CTempTree m_tree;
};

TEST_F(ChangingTree, VanishedDirectoryIsListedAndContributesNothing) {
    CScopedFaultHook hook([this](const std::u16string& path, long entry) {
        return entry == -1 && IsPathOf(path, P("b"));
    });
    const Listing listing = ListWithEngine(m_tree.Root());
    EXPECT_EQ(listing.files,
              (Names{P("top.txt"), P("a/a1.txt"), P("a/a2.txt"), P("a/sub/s.txt"), P("c/c.txt")}));
    EXPECT_EQ(listing.dirs, (Names{P("a"), P("b"), P("c"), P("a/sub")}));
}

TEST_F(ChangingTree, ListingThatBreaksOffKeepsWhatWasRead) {
    // The order the file system hands out a's entries decides what was read
    // before the break.
    Names order;
    {
        CDirSearch search;
        ASSERT_TRUE(search.Open(Utf16FromFsBytes(P("a"))));
        std::u16string name;
        bool isDirectory = false;
        while (search.Next(name, isDirectory))
            order.push_back(FsBytesFromUtf16(name));
    }
    ASSERT_EQ(order.size(), 3u);
    for (long breakAt = 0; breakAt <= 3; ++breakAt) {
        SCOPED_TRACE("break before entry " + std::to_string(breakAt));
        CScopedFaultHook hook([this, breakAt](const std::u16string& path, long entry) {
            return entry == breakAt && IsPathOf(path, P("a"));
        });
        Names read(order.begin(), order.begin() + breakAt);
        std::sort(read.begin(), read.end());
        Names files = {P("top.txt")};
        Names dirs = {P("a"), P("b"), P("c")};
        for (const std::string& name : read) {
            if (name != "sub")
                files.push_back(P("a/" + name));
        }
        if (std::count(read.begin(), read.end(), "sub") != 0) {
            files.push_back(P("a/sub/s.txt"));
            dirs.push_back(P("a/sub"));
        }
        files.push_back(P("b/b.txt"));
        files.push_back(P("c/c.txt"));
        const Listing listing = ListWithEngine(m_tree.Root());
        EXPECT_EQ(listing.files, files);
        EXPECT_EQ(listing.dirs, dirs);
    }
}

// Real changes, made from the hook while the walk is under way.
TEST_F(ChangingTree, DirectoryRemovedDuringTheWalk) {
    CScopedFaultHook hook([this](const std::u16string& path, long entry) {
        if (entry == -1 && IsPathOf(path, P("a")))
            std::filesystem::remove_all(P("c"));
        if (entry == 0 && IsPathOf(path, P("b")))
            std::filesystem::remove_all(P("b"));
        return false;
    });
    // The changes are timed by the one-thread walk's order.
    const Listing listing = ListWithEngine(m_tree.Root(), true, 1);
    // b was already being read when it went: whether its one entry still
    // came through is the file system's business.
    Names files = listing.files;
    std::erase(files, P("b/b.txt"));
    EXPECT_EQ(files, (Names{P("top.txt"), P("a/a1.txt"), P("a/a2.txt"), P("a/sub/s.txt")}));
    EXPECT_EQ(listing.dirs, (Names{P("a"), P("b"), P("c"), P("a/sub")}));
}

TEST_F(ChangingTree, DirectoryMadeUnreadableDuringTheWalk) {
    // The walk's own user takes the permissions away, so b must be its.
    GiveToUnprivileged(P("b"));
    CScopedFaultHook hook([this](const std::u16string& path, long entry) {
        if (entry == -1 && IsPathOf(path, P("a"))) {
            EXPECT_EQ(chmod(P("b").c_str(), 0), 0);
        }
        return false;
    });
    const std::string why = RunUnprivileged([this] {
        const Listing listing = ListWithEngine(m_tree.Root(), true, 1);
        EXPECT_EQ(listing.files, (Names{P("top.txt"), P("a/a1.txt"), P("a/a2.txt"),
                                        P("a/sub/s.txt"), P("c/c.txt")}));
        EXPECT_EQ(listing.dirs, (Names{P("a"), P("b"), P("c"), P("a/sub")}));
    });
    if (!why.empty())
        GTEST_SKIP() << why;
}

// With no descriptor to be had the walk names what it cannot read; with one
// it lists everything, a directory at a time.
TEST(HostileTree, NoDescriptorLeftIsReportedAndOneIsEnough) {
    if (IsSanitizerBuild()) {
        GTEST_SKIP() << "the sanitizers' checks need descriptors of their own";
    }
    CTempTree tree;
    tree.Build({"a/f", "a/deeper/g", "b/h", "top"});
    class CSink final : public CWalkSink {
    public:
        bool OnDirectory(DirListing& listing) override {
            StringList files;
            MoveEntries(listing, Listed::Files, files);
            for (std::u16string_view file : files) {
                m_arrFiles.push_back(FsBytesFromUtf16(file));
            }
            return true;
        }
        void OnUnreadable(std::u16string_view path, const std::string& reason) override {
            m_arrUnreadable.push_back(FsBytesFromUtf16(path) + ": " + reason);
        }
        Names m_arrFiles;
        Names m_arrUnreadable;
    };
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit low = saved;
    low.rlim_cur = std::min<rlim_t>(saved.rlim_cur, 256);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    std::vector<int> held;
    for (int fd = dup(0); fd >= 0; fd = dup(0)) {
        held.push_back(fd);
    }
    std::vector<CSink> none(2);
    std::vector<CSink> one(2);
    for (const unsigned threads : {1U, 4U}) {
        CFileScanner scanner;
        scanner.m_bRecursive = true;
        scanner.m_bFullPath = true;
        scanner.m_nThreads = threads;
        scanner.Enumerate(Utf16FromFsBytes(tree.Root()), none[threads == 1 ? 0 : 1]);
        close(held.back());
        scanner.Enumerate(Utf16FromFsBytes(tree.Root()), one[threads == 1 ? 0 : 1]);
        held.back() = dup(0);
    }
    for (const int fd : held) {
        close(fd);
    }
    setrlimit(RLIMIT_NOFILE, &saved);
    for (const CSink& sink : none) {
        EXPECT_EQ(sink.m_arrUnreadable, Names{tree.Root() + ": Too many open files"});
        EXPECT_TRUE(sink.m_arrFiles.empty());
    }
    for (const CSink& sink : one) {
        EXPECT_TRUE(sink.m_arrUnreadable.empty()) << sink.m_arrUnreadable.front();
        EXPECT_EQ(sink.m_arrFiles, (Names{tree.Path("top"), tree.Path("a/f"),
                                          tree.Path("a/deeper/g"), tree.Path("b/h")}));
    }
}

TEST(HostileTree, UnreadableDirectoryIsListedNamedAndContributesNothing) {
    CTempTree tree;
    tree.Build({"locked/secret.txt", "locked/inner/deep.txt", "open/o.txt"});
    ASSERT_EQ(chmod(tree.Path("locked").c_str(), 0), 0);
    const std::string why = RunUnprivileged([&tree] {
        // Named, and the walk goes on.
        ExpectListing(tree.Root(),
                      {{tree.Path("open/o.txt")}, {tree.Path("locked"), tree.Path("open")}}, true,
                      "zendrel-scan: cannot read directory '" + tree.Path("locked") +
                          "': Permission denied\n");

        // As the start directory too.
        const RunResult run = RunProgram({ScanProgram(), "-r", tree.Path("locked")});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    });
    if (!why.empty())
        GTEST_SKIP() << why;
}

} // namespace
