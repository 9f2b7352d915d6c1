// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT

// zendrel-scan under the system's limits: few descriptors, paths past the
// path limit, directories reached through more links than one lookup
// follows, an address-space limit, and a reader that goes away. Each run
// gives the whole result, or fails with a message and status 1; never a
// short list with status 0.
#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "tests/support/fixture.h"

namespace {

using namespace fixture;

// "" for the default count.
const char* const kThreadCounts[] = {"1", "", "64"};

// "what, -j N" for a trace.
std::string WithThreads(std::string what, const char* threads) {
    what.append(", -j '").append(threads).append("'");
    return what;
}

std::vector<std::string> ScanArguments(const std::string& threads, const std::string& dir) {
    std::vector<std::string> arguments = {"-r", "-f"};
    if (!threads.empty()) {
        arguments.push_back("-j" + threads);
    }
    arguments.push_back(dir);
    return arguments;
}

// 120 files in 24 directories, three levels deep.
void BuildSmallTree(const CTempTree& tree) {
    std::vector<std::string> entries;
    for (int top = 0; top < 4; ++top) {
        for (int mid = 0; mid < 5; ++mid) {
            std::string dir = "t";
            dir.append(std::to_string(top)).append("/m").append(std::to_string(mid)).append("/");
            for (int file = 0; file < 5; ++file) {
                entries.push_back(dir);
                entries.back().append("f").append(std::to_string(file));
            }
            entries.push_back(dir);
            entries.back().append("leaf/f");
        }
    }
    tree.Build(entries);
}

TEST(ZendrelScanLimits, FewDescriptorsLoseNothing) {
    if (IsSanitizerBuild()) {
        GTEST_SKIP() << "the sanitizers' checks need descriptors of their own";
    }
    CTempTree tree;
    BuildSmallTree(tree);
    const RunResult reference = RunScan(ScanArguments("1", tree.Root()));
    ASSERT_EQ(reference.exitCode, 0) << reference.err;
    ASSERT_EQ(std::count(reference.out.begin(), reference.out.end(), '\n'), 120);
    struct Row {
        const char* label;
        RunSetup setup;
    };
    const Row rows[] = {
        {"a limit of 16", {.openFiles = 16}},
        {"a limit of 20", {.openFiles = 20}},
        {"1,008 of 1,024 inherited", {.openFiles = 1024, .inheritedDescriptors = 1008}},
    };
    for (const Row& row : rows) {
        for (const char* threads : kThreadCounts) {
            SCOPED_TRACE(WithThreads(row.label, threads));
            const RunResult run = RunScan(ScanArguments(threads, tree.Root()), row.setup);
            EXPECT_EQ(run.exitCode, 0) << run.err;
            EXPECT_EQ(run.err, "");
            EXPECT_TRUE(run.out == reference.out) << run.out.size() << " bytes";
        }
    }
}

// The floor, as the README states it: one free descriptor lists a tree whose
// paths the system opens in one lookup; past the path limit a directory
// opens a name at a time, which takes two, and with one the walk names what
// it could not open.
TEST(ZendrelScanLimits, TheDescriptorFloor) {
    if (IsSanitizerBuild()) {
        GTEST_SKIP() << "the sanitizers' checks need descriptors of their own";
    }
    CTempTree shallow;
    BuildSmallTree(shallow);
    CTempTree tree;
    tree.Build({"deep/"});
    constexpr int kLevels = 2100;
    fixture::BuildChain(tree.Path("deep"), kLevels);
    struct Row {
        const char* label;
        std::string dir;
        int free;
        bool whole;
    };
    const Row rows[] = {
        {"one free, short paths", shallow.Root(), 1, true},
        {"one free, past the path limit", tree.Path("deep"), 1, false},
        {"two free, past the path limit", tree.Path("deep"), 2, true},
    };
    for (const Row& row : rows) {
        const RunResult reference = RunScan(ScanArguments("1", row.dir));
        ASSERT_EQ(reference.exitCode, 0) << reference.err;
        for (const char* threads : kThreadCounts) {
            SCOPED_TRACE(WithThreads(row.label, threads));
            const RunResult run = RunScan(ScanArguments(threads, row.dir),
                                          {.openFiles = 16, .freeDescriptors = row.free});
            if (row.whole) {
                EXPECT_EQ(run.exitCode, 0) << run.err;
                EXPECT_EQ(run.err, "");
                EXPECT_TRUE(run.out == reference.out) << run.out.size() << " bytes";
            } else {
                EXPECT_EQ(run.exitCode, 1);
                EXPECT_TRUE(run.err.starts_with("zendrel-scan: cannot read directory '" + row.dir));
                EXPECT_TRUE(run.err.ends_with("': Too many open files\n"));
                EXPECT_LT(run.out.size(), reference.out.size());
            }
        }
    }
}

// A link is entered, or named with status 1: one whose end cannot be
// examined is still listed as a file; one past the system's limit on links
// in a row is followed. As an unprivileged user, whom permissions bind.
TEST(ZendrelScanLimits, ALinkIsEnteredOrNamed) {
    CTempTree tree;
    std::vector<std::string> entries = {"out/inside", "priv/inner/x", "top/closed -> ../priv/inner",
                                        "top/far -> ../chain/c44", "chain/c0 -> ../out"};
    for (int i = 1; i <= 44; ++i) {
        entries.push_back("chain/c" + std::to_string(i) + " -> c" + std::to_string(i - 1));
    }
    tree.Build(entries);
    ASSERT_EQ(chmod(tree.Path("priv").c_str(), 0600), 0);
    const std::string top = tree.Path("top");
    const std::string why = RunUnprivileged([&] {
        for (const char* threads : kThreadCounts) {
            SCOPED_TRACE(WithThreads("", threads));
            const RunResult run = RunScan(ScanArguments(threads, top));
            EXPECT_EQ(run.exitCode, 1);
            EXPECT_EQ(run.out, top + "/closed\n" + top + "/far/inside\n");
            EXPECT_EQ(run.err, "zendrel-scan: cannot read directory '" + top +
                                   "/closed': Permission denied\n");
        }
    });
    ASSERT_EQ(why, "");
}

// Whatever the path's length and the links along it, the same full result
// with one thread and with several.
TEST(ZendrelScanLimits, LongPathsAndLongChainsOfLinks) {
    CTempTree tree;
    tree.Build({"start/", "out/"});
    // start/l -> ../out/a1, and each out/aN holds f and l -> aN+1: the last
    // directory is reached through 50 links.
    constexpr int kLinks = 50;
    std::vector<std::string> entries = {"start/l -> ../out/a1"};
    std::vector<std::string> chainFiles;
    std::string path = tree.Path("start");
    for (int i = 1; i <= kLinks; ++i) {
        std::string dir = "out/a";
        dir.append(std::to_string(i));
        entries.push_back(dir);
        entries.back().append("/f");
        if (i < kLinks) {
            entries.push_back(dir);
            entries.back().append("/l -> ../a").append(std::to_string(i + 1));
        }
        path += "/l";
        chainFiles.push_back(path + "/f");
    }
    tree.Build(entries);
    tree.Build({"deep/"});
    constexpr int kLevels = 2100;
    fixture::BuildChain(tree.Path("deep"), kLevels);

    struct Row {
        const char* label;
        std::string dir;
        std::size_t files;
        std::string last;
    };
    std::string deepest = tree.Path("deep");
    for (int level = 0; level < kLevels; ++level) {
        deepest += "/d";
    }
    const Row rows[] = {
        {"a chain of 50 links outside the start", tree.Path("start"), kLinks, chainFiles.back()},
        {"a 2,100-level tree", tree.Path("deep"), kLevels, deepest + "/f"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        std::string first;
        for (const char* threads : {"1", "4"}) {
            SCOPED_TRACE(WithThreads("", threads));
            const RunResult run = RunScan(ScanArguments(threads, row.dir));
            EXPECT_EQ(run.exitCode, 0) << run.err;
            EXPECT_EQ(run.err, "");
            const std::vector<std::string> files = fixture::SplitTerminated(run.out, '\n');
            ASSERT_EQ(files.size(), row.files);
            EXPECT_EQ(files.back(), row.last);
            if (first.empty()) {
                first = run.out;
            }
            EXPECT_TRUE(run.out == first);
        }
    }
}

// Workers that cannot start, or cannot get memory, leave their work to the
// walk: a limit that one thread fits in suits every thread count.
TEST(ZendrelScanLimits, AnAddressSpaceLimitThatOneThreadFitsIn) {
    if (fixture::IsSanitizerBuild()) {
        GTEST_SKIP() << "the sanitizers reserve more address space than any limit allows";
    }
    CTempTree tree;
    std::vector<std::string> entries;
    for (int dir = 0; dir < 200; ++dir) {
        for (int file = 0; file < 10; ++file) {
            std::string entry = "d";
            entry.append(std::to_string(dir)).append("/sub/f").append(std::to_string(file));
            entries.push_back(entry);
        }
    }
    tree.Build(entries);
    // One that leaves room for no worker, and one for a few.
    for (const unsigned long limit : {96ul << 20, 512ul << 20}) {
        SCOPED_TRACE(std::to_string(limit >> 20) + " MiB");
        const RunResult one =
            RunScan(ScanArguments("1", tree.Root()), {.addressSpaceBytes = limit});
        ASSERT_EQ(one.exitCode, 0) << one.err;
        ASSERT_EQ(std::count(one.out.begin(), one.out.end(), '\n'), 2000);
        for (const char* threads : {"2", "4", "", "16", "64"}) {
            SCOPED_TRACE(WithThreads("", threads));
            const RunResult run =
                RunScan(ScanArguments(threads, tree.Root()), {.addressSpaceBytes = limit});
            EXPECT_EQ(run.exitCode, 0) << run.err;
            EXPECT_TRUE(run.out == one.out) << run.out.size() << " bytes";
        }
    }
}

// A reader that goes away ends the walk at the next write, with every
// thread count: one that was never there, and one that reads the first line
// and closes the pipe, as `| head -1` does. The output's failure stops the
// walk, with one message.
TEST(ZendrelScanLimits, AGoneReaderEndsTheWalk) {
    CTempTree tree;
    BuildSmallTree(tree);
    // Output enough for more than one write.
    std::vector<std::string> more;
    for (int file = 0; file < 2000; ++file) {
        more.push_back("wide/f");
        more.back().append(std::to_string(file));
    }
    tree.Build(more);
    const RunResult reference = RunScan(ScanArguments("1", tree.Root()));
    const std::string first = reference.out.substr(0, reference.out.find('\n') + 1);
    for (const Stdout output : {Stdout::NoReader, Stdout::FirstLine}) {
        for (const char* threads : kThreadCounts) {
            SCOPED_TRACE(
                WithThreads(output == Stdout::NoReader ? "no reader" : "first line", threads));
            const RunResult run = RunScan(ScanArguments(threads, tree.Root()), {.output = output});
            EXPECT_EQ(run.exitCode, 1);
            EXPECT_EQ(run.err, "zendrel-scan: cannot write the output: Broken pipe\n");
            if (output == Stdout::FirstLine) {
                EXPECT_EQ(run.out, first);
            }
        }
    }
}

} // namespace
