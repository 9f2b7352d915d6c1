// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// The walk with worker threads against the walk alone: the same results, byte
// for byte, on fixture trees and random trees; a tree that changes under many
// threads; workers that run out of memory or descriptors; the number of
// workers growing while reads wait and shrinking while they compute.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <mutex>
#include <new>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/dir_search.h"
#include "engine/file_scanner.h"
#include "engine/path_separator.h"
#include "engine/processors.h"
#include "engine/read_ahead.h"
#include "engine/utf.h"
#include "tests/support/fixture.h"

namespace {

using fixture::CTempTree;
using Entries = std::vector<std::u16string>;

struct Options {
    const char* name;
    std::string excludeDirs{};
    std::string excludeFiles{};
    std::string includeDirs{};
    std::string includeFiles{};
    bool fullPath = false;
    bool noCase = false;
};

const Options kOptionSets[] = {
    {"names"},
    {"full paths", "", "", "", "", true, false},
    {"filtered, ignoring case", ".svn;obj", "*.o", "", "*.cpp;*.h;*.TXT", true, true},
    {"included directories", "", "", "s*;a*;d*", "", false, false},
};

struct Result {
    Entries files;
    Entries dirs;
};

// The scanner's own default, which adds workers while reads wait.
constexpr unsigned kDefaultThreads = 0xFFFFFFFFU;

std::string ThreadsName(unsigned threads) {
    return threads == kDefaultThreads ? "default threads" : std::to_string(threads) + " threads";
}

Result Scan(const std::string& root, const Options& options, unsigned threads,
            std::size_t budget = 0) {
    CFileScanner scanner;
    if (budget != 0) {
        scanner.m_nReadAheadBytes = budget;
    }
    scanner.m_strExcludeDirs = Utf16FromFsBytes(options.excludeDirs);
    scanner.m_strExcludeFiles = Utf16FromFsBytes(options.excludeFiles);
    scanner.m_strIncludeDirs = Utf16FromFsBytes(options.includeDirs);
    scanner.m_strIncludeFiles = Utf16FromFsBytes(options.includeFiles);
    scanner.m_bRecursive = true;
    scanner.m_bFullPath = options.fullPath;
    scanner.m_bNoCaseDirs = options.noCase;
    scanner.m_bNoCaseFiles = options.noCase;
    if (threads != kDefaultThreads) {
        scanner.m_nThreads = threads;
    }
    scanner.Enumerate(Utf16FromFsBytes(root));
    return {{scanner.m_pFiles->begin(), scanner.m_pFiles->end()},
            {scanner.m_pDirs->begin(), scanner.m_pDirs->end()}};
}

void ExpectAsWithOneThread(const std::string& root, const Options& options, unsigned threads) {
    SCOPED_TRACE(std::string(options.name) + ", " + ThreadsName(threads));
    const Result one = Scan(root, options, 1);
    const Result many = Scan(root, options, threads);
    EXPECT_EQ(many.files, one.files);
    EXPECT_EQ(many.dirs, one.dirs);
}

std::u16string Sep() {
    return std::u16string(1, kPathSeparator);
}

// "/name/", with the platform's separator.
std::u16string Enclosed(std::u16string_view name) {
    std::u16string enclosed = Sep();
    enclosed.append(name);
    enclosed.push_back(kPathSeparator);
    return enclosed;
}

// The reads a fault hook holds at once, and the most it held at once.
//
//   held.Hold([] { std::this_thread::sleep_for(std::chrono::milliseconds(5)); });
//   EXPECT_GT(held.Peak(), processors);
class CReadsHeld {
public:
    // Runs wait, the hold of one read, counted among those held.
    template <typename Wait> void Hold(Wait wait) {
        const unsigned now = ++m_nHeld;
        for (unsigned seen = m_nPeak; now > seen && !m_nPeak.compare_exchange_weak(seen, now);) {
        }
        wait();
        --m_nHeld;
    }
    unsigned Peak() const { return m_nPeak; }

private:
    std::atomic<unsigned> m_nHeld{0};
    std::atomic<unsigned> m_nPeak{0};
};

class ParallelWalkTest : public testing::Test {
protected:
    void TearDown() override { CDirSearch::SetFaultHookForTesting(nullptr); }
};

struct Tree {
    const char* name;
    std::vector<std::string> entries;
    const char* start = "";
};

void ExpectTreesAsWithOneThread(const std::vector<Tree>& trees) {
    for (const Tree& tree : trees) {
        SCOPED_TRACE(tree.name);
        CTempTree dir;
        dir.Build(tree.entries);
        const std::string root = *tree.start != '\0' ? dir.Path(tree.start) : dir.Root();
        for (const Options& options : kOptionSets) {
            for (unsigned threads : {2u, 8u}) {
                ExpectAsWithOneThread(root, options, threads);
            }
        }
    }
}

TEST_F(ParallelWalkTest, FixtureTreesListAsWithOneThread) {
    std::vector<std::string> wide;
    for (int i = 0; i < 300; ++i) {
        wide.push_back("w/" + std::to_string(i * 7919 % 300) + (i % 3 == 0 ? ".cpp" : ".h"));
        if (i % 10 == 0) {
            wide.push_back("w/sub" + std::to_string(i) + "/f.TXT");
        }
    }
    ExpectTreesAsWithOneThread({
        {"nested",
         {"a/b/c/f.cpp", "a/b/g.h", "a/x.TXT", "b/.svn/h.cpp", "b/obj/o.o", "src/src/m.cpp",
          "Z/y.h", "top.cpp", "d\xC3\xA9j\xC3\xA0/f.h"}},
        {"wide", wide},
    });
}

TEST_F(ParallelWalkTest, LinkTreesListAsWithOneThread) {
    ExpectTreesAsWithOneThread({
        {"links to siblings, shared and nested",
         {"top/a -> ../x", "top/b -> ../y", "x/to-y -> ../y", "y/f.h", "top/c/f.cpp", "top/d -> c",
          "top/c/e -> ../d", "top/s -> ../x"},
         "top"},
        {"loops and dangling links, a name that is not UTF-8",
         {"a/up -> ..", "a/b/start -> ../..", "a/b/f.cpp", "self -> .", "dangling -> nowhere",
          "a/file -> b/f.cpp", "d\xE9j\xC3\xA0/f.h"}},
    });
}

// Directories that cannot be opened, and listings that break off, wherever
// the workers meet them: the fault is tied to the path, not to the thread.
TEST_F(ParallelWalkTest, UnreadableAndBrokenDirectoriesListAsWithOneThread) {
    CTempTree dir;
    dir.Build({"a/gone/f.h", "a/gone/deeper/g.h", "a/cut/1.h", "a/cut/2.h", "a/cut/3.h",
               "a/cut/sub/4.h", "b/gone/h.cpp", "b/k.cpp"});
    CDirSearch::SetFaultHookForTesting([](const std::u16string& path, long entry) {
        const std::u16string gone = Sep() + u"gone" + Sep();
        const std::u16string cut = Sep() + u"cut" + Sep();
        return (entry == -1 && path.ends_with(gone)) || (entry == 2 && path.ends_with(cut));
    });
    for (const Options& options : kOptionSets) {
        ExpectAsWithOneThread(dir.Root(), options, 8);
    }
}

// Random trees of a few hundred entries: directories and files, and with
// links also links to directories anywhere in the tree (ancestors included),
// to files, and to nothing. check(root, round) runs on each.
void ForRandomTrees(int rounds, bool links,
                    const std::function<void(const std::string&, int)>& check) {
    std::mt19937 random(20261222);
    const char* const kSuffixes[] = {".cpp", ".h", ".TXT", ".o", ""};
    const char* const kDirNames[] = {"src", "obj", ".svn", "a", "Doc", "d", "s"};
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("tree " + std::to_string(round));
        CTempTree tree;
        std::vector<std::string> dirs = {""};
        std::vector<std::string> entries;
        const int size = 100 + static_cast<int>(random() % 200);
        for (int i = 0; i < size; ++i) {
            const std::string& parent = dirs[random() % dirs.size()];
            const std::string name = std::to_string(i);
            const unsigned kind = random() % (links ? 100 : 80);
            if (kind < 55) {
                entries.push_back(parent + "f" + name + kSuffixes[random() % 5]);
            } else if (kind < 80) {
                dirs.push_back(parent + kDirNames[random() % 7] + name + "/");
                entries.push_back(dirs.back());
            } else if (kind < 94) {
                const std::string& target = dirs[random() % dirs.size()];
                entries.push_back(parent + "l" + name + " -> " + tree.Path(target));
            } else if (kind < 97 && !entries.empty()) {
                entries.push_back(parent + "lf" + name + ".h -> " +
                                  tree.Path(entries[random() % entries.size()]));
            } else {
                entries.push_back(parent + "dangling" + name + " -> " + tree.Path("none"));
            }
        }
        tree.Build(entries);
        check(tree.Root(), round);
    }
}

// Each round with another cap on reads in flight, and every other one on a
// slow file system (each open waits), where the walk adds workers up to it.
void ExpectRandomTreesAsWithOneThread(int rounds, bool links) {
    const unsigned kThreads[] = {2, 3, 8, 16, 64, 256, kDefaultThreads};
    ForRandomTrees(rounds, links, [&kThreads](const std::string& root, int round) {
        const Options& options = kOptionSets[round % std::size(kOptionSets)];
        const bool slow = round % 2 == 1;
        SCOPED_TRACE(slow ? "slow opens" : "fast opens");
        if (slow) {
            CDirSearch::SetFaultHookForTesting([](const std::u16string&, long entry) {
                if (entry == -1) {
                    std::this_thread::sleep_for(std::chrono::microseconds(300));
                }
                return false;
            });
        }
        ExpectAsWithOneThread(root, options, kThreads[(round / 2) % std::size(kThreads)]);
        CDirSearch::SetFaultHookForTesting(nullptr);
    });
}

// The read-ahead's budget, from one byte (a worker reads only while nothing
// else waits to be taken up) to none at all, with one worker and with many.
TEST_F(ParallelWalkTest, EveryBudgetListsAsWithOneThread) {
    struct Budget {
        const char* name;
        std::size_t bytes;
    };
    const Budget budgets[] = {
        {"1 byte", 1}, {"4 KiB", 4096}, {"unlimited", std::numeric_limits<std::size_t>::max()}};
    ForRandomTrees(12, true, [&budgets](const std::string& root, int round) {
        const Options& options = kOptionSets[round % std::size(kOptionSets)];
        const Result one = Scan(root, options, 1);
        for (const Budget& budget : budgets) {
            for (const unsigned workers : {1U, 3U, 8U}) {
                SCOPED_TRACE(std::string(budget.name) + ", " + std::to_string(workers) +
                             " workers");
                const Result many = Scan(root, options, workers + 1, budget.bytes);
                EXPECT_EQ(many.files, one.files);
                EXPECT_EQ(many.dirs, one.dirs);
            }
        }
    });
}

// A link changed between its listing and its opening: what counts is the
// directory opened. One led to a directory the walk has entered (its own
// start) and is not entered; one leads to a new directory and is.
TEST_F(ParallelWalkTest, ALinkRepointedBeforeItOpensCountsAsWhatItOpens) {
    struct Row {
        const char* name;
        const char* newTarget; // below the tree's root
        Entries files;         // below the start
    };
    const Row rows[] = {
        {"to the start", "start", {u"z/f"}},
        {"to a directory not yet entered", "fresh", {u"l/fresh.h", u"z/f"}},
    };
    for (const Row& row : rows) {
        for (const unsigned threads : {1U, 4U}) {
            SCOPED_TRACE(std::string(row.name) + ", " + std::to_string(threads) + " threads");
            CTempTree dir;
            dir.Build({"start/z/f", "start/l -> ../old", "old/stale.h", "fresh/fresh.h"});
            const std::string link = dir.Path("start/l");
            const std::u16string linkPrefix = Utf16FromFsBytes(link) + Sep();
            const std::string target = dir.Path(row.newTarget);
            std::atomic<bool> repointed{false};
            CDirSearch::SetFaultHookForTesting([&](const std::u16string& path, long entry) {
                if (entry == -1 && path == linkPrefix && !repointed.exchange(true)) {
                    std::filesystem::remove(link);
                    std::filesystem::create_directory_symlink(target, link);
                }
                return false;
            });
            const Result result = Scan(dir.Path("start"), kOptionSets[1], threads);
            CDirSearch::SetFaultHookForTesting(nullptr);
            EXPECT_TRUE(repointed);
            Entries expected;
            for (const std::u16string& file : row.files) {
                std::u16string path = Utf16FromFsBytes(dir.Path("start")) + Sep() + file;
                std::replace(path.begin(), path.end(), u'/', kPathSeparator);
                expected.push_back(path);
            }
            EXPECT_EQ(result.files, expected);
        }
    }
}

// A sink that says no ends the walk at once, with every worker joined.
TEST_F(ParallelWalkTest, ASinkEndsTheWalk) {
    CTempTree dir;
    std::vector<std::string> entries = {"top.h"};
    for (int i = 0; i < 30; ++i) {
        entries.push_back(std::string("d").append(std::to_string(i)).append("/sub/f"));
    }
    dir.Build(entries);
    class CStopAtOnce final : public CWalkSink {
    public:
        bool OnDirectory(DirListing&) override {
            ++m_nCalls;
            return false;
        }
        int m_nCalls = 0;
    };
    ExpectAsWithOneThread(dir.Root(), kOptionSets[0], 8);
    const std::size_t threadsBefore = fixture::ThreadsOfThisProcess();
    for (const unsigned threads : {1U, 8U}) {
        CFileScanner scanner;
        scanner.m_bRecursive = true;
        scanner.m_nThreads = threads;
        CStopAtOnce sink;
        EXPECT_FALSE(scanner.Enumerate(Utf16FromFsBytes(dir.Root()), sink));
        EXPECT_EQ(sink.m_nCalls, 1);
        EXPECT_LE(fixture::ThreadsSettledTo(threadsBefore), threadsBefore);
    }
}

// A stop asked in the middle of a slow walk: each thread finishes at most
// the entry or open it is in and begins at most one more, whatever is left of
// the directory or the tree; what the sink was handed is whole, and nothing
// is called unreadable for the stop.
TEST_F(ParallelWalkTest, AStopEndsTheWalkWithinTheReadInProgress) {
    constexpr int kDirs = 40;
    constexpr int kFiles = 100;
    CTempTree dir;
    std::vector<std::string> entries;
    for (int d = 0; d < kDirs; ++d) {
        for (int f = 0; f < kFiles; ++f) {
            std::string entry = std::to_string(d);
            entry.append("/f").append(std::to_string(f));
            entries.push_back(std::move(entry));
        }
    }
    dir.Build(entries);
    class CCountingSink final : public CWalkSink {
    public:
        bool OnDirectory(DirListing& listing) override {
            m_arrFiles.push_back(listing.fileViews.size());
            m_bStarted.store(true, std::memory_order_relaxed);
            return true;
        }
        std::atomic<bool> m_bStarted{false};
        void OnUnreadable(std::u16string_view, const std::string&) override { ++m_nUnreadable; }
        std::vector<std::size_t> m_arrFiles;
        int m_nUnreadable = 0;
    };
    struct Case {
        const char* name;
        unsigned threads;
        bool atOpen; // the stop comes at the stopAt'th open, else entry
        int stopAt;
    };
    const Case cases[] = {
        {"alone, at an open", 1, true, 5},
        {"alone, within a directory", 1, false, 750},
        {"8 threads, at an open", 8, true, 5},
        {"8 threads, within a directory", 8, false, 750},
    };
    // Counted after a first walk with the hook's sleep: Wine starts a thread
    // of its own on first use.
    CDirSearch::SetFaultHookForTesting([](const std::u16string&, long) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        return false;
    });
    ExpectAsWithOneThread(dir.Root(), kOptionSets[0], 8);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFileScanner scanner;
        scanner.m_bRecursive = true;
        scanner.m_nThreads = c.threads;
        std::mutex mutex;
        int nSeen = 0;
        std::atomic<bool> stopped{false};
        // The reads each thread begins after the stop.
        std::vector<std::pair<std::thread::id, int>> after;
        CCountingSink sink;
        CDirSearch::SetFaultHookForTesting([&](const std::u16string&, long entry) {
            if (entry == CDirSearch::kKeepingAsBase) {
                return false;
            }
            if (stopped.load(std::memory_order_acquire)) {
                const std::lock_guard lock(mutex);
                const auto here = std::find_if(after.begin(), after.end(), [](const auto& seen) {
                    return seen.first == std::this_thread::get_id();
                });
                if (here == after.end()) {
                    after.emplace_back(std::this_thread::get_id(), 1);
                } else {
                    ++here->second;
                }
            } else if ((entry == -1) == c.atOpen) {
                // Counted once the start is handed on: workers may open
                // several directories before the walk has taken up the start.
                const std::lock_guard lock(mutex);
                if (sink.m_bStarted.load(std::memory_order_relaxed) && ++nSeen == c.stopAt) {
                    scanner.RequestStop();
                    stopped.store(true, std::memory_order_release);
                }
            }
            // A slow file system: without the stop between entries the
            // threads would go on for the rest of their directories.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            return false;
        });
        const std::size_t threadsBefore = fixture::ThreadsOfThisProcess();
        EXPECT_FALSE(scanner.Enumerate(Utf16FromFsBytes(dir.Root()), sink));
        CDirSearch::SetFaultHookForTesting(nullptr);
        ASSERT_TRUE(stopped.load());
        EXPECT_LE(after.size(), std::size_t{c.threads});
        for (const auto& [thread, reads] : after) {
            EXPECT_LE(reads, 1) << "reads one thread began after the stop";
        }
        EXPECT_EQ(sink.m_nUnreadable, 0);
        ASSERT_FALSE(sink.m_arrFiles.empty());
        EXPECT_LT(sink.m_arrFiles.size(), std::size_t{kDirs + 1});
        for (std::size_t i = 1; i < sink.m_arrFiles.size(); ++i) {
            EXPECT_EQ(sink.m_arrFiles[i], std::size_t{kFiles}) << "directory " << i;
        }
        EXPECT_LE(fixture::ThreadsSettledTo(threadsBefore), threadsBefore);
    }

    // A stop asked before the walk ends the next one at once, and only that.
    CFileScanner scanner;
    scanner.m_bRecursive = true;
    scanner.RequestStop();
    EXPECT_FALSE(scanner.Enumerate(Utf16FromFsBytes(dir.Root())));
    EXPECT_TRUE(scanner.m_pFiles->IsEmpty());
    EXPECT_TRUE(scanner.Enumerate(Utf16FromFsBytes(dir.Root())));
    EXPECT_EQ(scanner.m_pFiles->Count(), std::size_t{kDirs * kFiles});
}

TEST_F(ParallelWalkTest, RandomTreesListAsWithOneThread) {
    ExpectRandomTreesAsWithOneThread(250, true);
}

TEST_F(ParallelWalkTest, RandomTreesWithoutLinksListAsWithOneThread) {
    ExpectRandomTreesAsWithOneThread(40, false);
}

// Directories removed and added by whichever thread happens to read a
// trigger: the walk ends, lists nothing twice and nothing that never was,
// and lists the part of the tree that nobody touched as one thread would.
TEST_F(ParallelWalkTest, TreeChangingUnderManyThreads) {
    CTempTree dir;
    std::vector<std::string> entries;
    for (int i = 0; i < 20; ++i) {
        for (const char* part : {"gone", "keep", "moved"}) {
            for (int j = 0; j < 4; ++j) {
                entries.push_back(std::string(part) + "/d" + std::to_string(i) + "/f" +
                                  std::to_string(j));
            }
        }
    }
    dir.Build(entries);
    const Options fullPaths = {"full paths", "", "", "", "", true, false};
    const Result before = Scan(dir.Root(), fullPaths, 1);
    const std::set<std::u16string> existed(before.files.begin(), before.files.end());
    const std::u16string keep = Utf16FromFsBytes(dir.Path("keep/"));
    const auto isKept = [&keep](const std::u16string& file) { return file.starts_with(keep); };
    Entries kept;
    std::copy_if(before.files.begin(), before.files.end(), std::back_inserter(kept), isKept);
    ASSERT_EQ(kept.size(), 80u);

    std::once_flag once;
    const std::string gone = dir.Path("gone");
    const std::string moved = dir.Path("moved");
    CDirSearch::SetFaultHookForTesting([&](const std::u16string& path, long entry) {
        if (entry == 0 && path.ends_with(Utf16FromFsBytes(dir.Path("keep/d7/")))) {
            std::call_once(once, [&] {
                std::filesystem::remove_all(gone);
                std::filesystem::rename(moved, dir.Path("later"));
                std::filesystem::create_directories(dir.Path("new/n"));
            });
        }
        return false;
    });
    const Result during = Scan(dir.Root(), fullPaths, 8);
    CDirSearch::SetFaultHookForTesting(nullptr);

    const std::set<std::u16string> listed(during.files.begin(), during.files.end());
    EXPECT_EQ(listed.size(), during.files.size()) << "a file listed twice";
    for (const std::u16string& file : during.files) {
        EXPECT_TRUE(existed.contains(file) || file.find(Utf16FromFsBytes(dir.Path("later/"))) == 0)
            << FsBytesFromUtf16(file);
    }
    Entries keptDuring;
    std::copy_if(during.files.begin(), during.files.end(), std::back_inserter(keptDuring), isKept);
    EXPECT_EQ(keptDuring, kept);
}

// A worker that runs out of memory leaves its directory to the walk and
// stops; only the walk's own shortage reaches the caller.
TEST_F(ParallelWalkTest, RunningOutOfMemoryInAWorkerLeavesItsWorkToTheWalk) {
    CTempTree dir;
    std::vector<std::string> entries;
    for (int i = 0; i < 40; ++i) {
        std::string entry = "d";
        entry.append(std::to_string(i)).append("/sub/f");
        entries.push_back(entry);
    }
    dir.Build(entries);
    // Counted after a walk with workers: a sanitizer may start a thread of
    // its own the first time there are several.
    const Result one = Scan(dir.Root(), kOptionSets[1], 1);
    ExpectAsWithOneThread(dir.Root(), kOptionSets[1], 8);
    const std::size_t threadsBefore = fixture::ThreadsOfThisProcess();
    const std::thread::id caller = std::this_thread::get_id();
    const std::u16string root = Utf16FromFsBytes(dir.Root());
    std::atomic<bool> thrown{false};
    std::atomic<bool> walkThrows{false};
    CDirSearch::SetFaultHookForTesting([&](const std::u16string& path, long entry) {
        if (std::this_thread::get_id() != caller || walkThrows) {
            thrown = true;
            throw std::bad_alloc();
        }
        // The walk holds back from opening anything below the start until a
        // worker has failed, so that a worker is sure to meet the fault.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (entry == -1 && path.size() > root.size() + 1 && !thrown &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    });
    const Result many = Scan(dir.Root(), kOptionSets[1], 8);
    EXPECT_TRUE(thrown);
    EXPECT_EQ(many.files, one.files);
    EXPECT_EQ(many.dirs, one.dirs);
    walkThrows = true;
    {
        CFileScanner scanner;
        scanner.m_bRecursive = true;
        scanner.m_nThreads = 8;
        EXPECT_THROW(scanner.Enumerate(root), std::bad_alloc);
        EXPECT_TRUE(scanner.m_pFiles->IsEmpty());
    }
    CDirSearch::SetFaultHookForTesting(nullptr);
    EXPECT_LE(fixture::ThreadsSettledTo(threadsBefore), threadsBefore)
        << "a worker was left running";
    // Nothing is left in a state that spoils the next walk.
    ExpectAsWithOneThread(dir.Root(), kOptionSets[1], 8);
}

// Shortages of descriptors met in-process: a worker that finds none free
// closes a base and tries again, or leaves its directory to the walk (which
// reads it again in Take) and stops. Only a shortage that nothing can end
// makes a directory unreadable, as it does with one thread.
TEST_F(ParallelWalkTest, ShortagesOfDescriptorsListAsWithOneThread) {
    CTempTree dir;
    std::vector<std::string> entries;
    for (int i = 0; i < 24; ++i) {
        for (int j = 0; j < 3; ++j) {
            std::string entry = "d";
            entry.append(std::to_string(i)).append("/e").append(std::to_string(j)).append("/f.h");
            entries.push_back(entry);
        }
    }
    dir.Build(entries);
    const Result unfaulted = Scan(dir.Root(), kOptionSets[1], 1);
    const std::thread::id caller = std::this_thread::get_id();
    using Fault = CDirSearch::Fault;
    struct Row {
        const char* name;
        // Whether nothing is lost: the walk lists all of the tree.
        bool lossless;
        std::function<Fault(const std::u16string& path, bool onTheWalk)> fault;
    };
    std::mutex mutex;
    std::set<std::u16string> opened;
    const Row rows[] = {
        {"the first open of each directory by a worker", true,
         [&](const std::u16string& path, bool onTheWalk) {
             std::lock_guard lock(mutex);
             return !onTheWalk && opened.insert(path).second ? Fault::OutOfHandles : Fault::None;
         }},
        {"every open by a worker", true,
         [](const std::u16string&, bool onTheWalk) {
             return onTheWalk ? Fault::None : Fault::OutOfHandles;
         }},
        {"every open of one directory", false,
         [](const std::u16string& path, bool) {
             return path.ends_with(Enclosed(u"d7")) ? Fault::OutOfHandles : Fault::None;
         }},
    };
    // Counted after a walk with workers: a sanitizer may start a thread of
    // its own the first time there are several.
    ExpectAsWithOneThread(dir.Root(), kOptionSets[1], 8);
    const std::size_t threadsBefore = fixture::ThreadsOfThisProcess();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto install = [&] {
            opened.clear();
            CDirSearch::SetFaultHookForTesting(
                [&row, caller](const std::u16string& path, long entry) -> CDirSearch::FaultAnswer {
                    if (entry != -1) {
                        return false;
                    }
                    return row.fault(path, std::this_thread::get_id() == caller);
                });
        };
        install();
        const Result one = Scan(dir.Root(), kOptionSets[1], 1);
        for (const unsigned threads : {2U, 8U, kDefaultThreads}) {
            SCOPED_TRACE(ThreadsName(threads));
            install();
            const Result many = Scan(dir.Root(), kOptionSets[1], threads);
            EXPECT_EQ(many.files, one.files);
            EXPECT_EQ(many.dirs, one.dirs);
            if (row.lossless) {
                EXPECT_EQ(many.files, unfaulted.files);
            } else {
                EXPECT_LT(many.files.size(), unfaulted.files.size());
            }
        }
        CDirSearch::SetFaultHookForTesting(nullptr);
    }
    EXPECT_LE(fixture::ThreadsSettledTo(threadsBefore), threadsBefore)
        << "a worker was left running";
}

// A worker that runs out of memory as it keeps a directory open as a base
// (on Windows that allocates) leaves the directory to the walk, which lists
// it as one thread would; nothing ends the process.
TEST_F(ParallelWalkTest, RunningOutOfMemoryWhileKeepingABaseLeavesTheDirectoryToTheWalk) {
    CTempTree dir;
    std::vector<std::string> entries;
    for (int i = 0; i < 30; ++i) {
        std::string entry = "d";
        entry.append(std::to_string(i)).append("/sub/deeper/f");
        entries.push_back(std::move(entry));
    }
    dir.Build(entries);
    const Result one = Scan(dir.Root(), kOptionSets[1], 1);
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<int> thrown{0};
    CDirSearch::SetFaultHookForTesting([&](const std::u16string&, long entry) {
        if (entry == CDirSearch::kKeepingAsBase && std::this_thread::get_id() != caller) {
            ++thrown;
            throw std::bad_alloc();
        }
        // The walk's own opens are slowed, so that the workers read ahead of
        // it however busy the machine is, rather than the walk reading every
        // directory itself before a worker has started.
        if (entry == -1 && std::this_thread::get_id() == caller) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    });
    const Result many = Scan(dir.Root(), kOptionSets[1], 8);
    CDirSearch::SetFaultHookForTesting(nullptr);
    EXPECT_GT(thrown, 0);
    EXPECT_EQ(many.files, one.files);
    EXPECT_EQ(many.dirs, one.dirs);
}

// The walk frees a directory while a worker still reads below it (here a
// subdirectory whose open is held): Free returns at once rather than wait
// for the read, whose result is discarded when it comes back, and the
// directory it opens from stays open until then. The rest of the walk reads
// on as before.
TEST_F(ParallelWalkTest, FreeingADirectoryWhoseReadIsInFlightDoesNotWaitForIt) {
    CTempTree dir;
    dir.Build({"a/held/f", "a/other/g", "b/h"});
    std::atomic<bool> held{false};
    std::atomic<bool> released{false};
    std::atomic<bool> timedOut{false};
    CDirSearch::SetFaultHookForTesting([&](const std::u16string& path, long entry) {
        if (entry == -1 && path.ends_with(Enclosed(u"held"))) {
            held = true;
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!released && std::chrono::steady_clock::now() < deadline) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            timedOut = !released;
        }
        return false;
    });
    const auto read = [](CDirSearch& search, DirListing&, StringList& files, StringList& dirs) {
        std::u16string name;
        bool isDirectory = false;
        while (search.Next(name, isDirectory)) {
            (isDirectory ? dirs : files).Append(name);
        }
        files.SortOrdinal();
        dirs.SortOrdinal();
    };
    std::u16string start = Utf16FromFsBytes(dir.Root());
    start.push_back(kPathSeparator);
    {
        CReadAhead ahead(start, 2, 2, read, false, true, std::size_t{1} << 20);
        CReadAhead::Node& root = ahead.Start();
        ASSERT_EQ(ahead.Take(root).dirViews.size(), 2U);
        // a's children are queued once a is taken up; a worker takes "held".
        ahead.Take(*CReadAhead::Child(root, 0));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!held && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(held);
        ahead.Free(root, 0);
        released = true;
        const DirListing& b = ahead.Take(*CReadAhead::Child(root, 1));
        ASSERT_EQ(b.fileViews.size(), 1U);
        EXPECT_EQ(b.fileViews[0], u"h");
        ahead.Free(root, 1);
    }
    CDirSearch::SetFaultHookForTesting(nullptr);
    EXPECT_FALSE(timedOut) << "Free waited for the read in flight";
}

// 40 directories of 25 of one file each: 1,041 directories in all.
void BuildFortyByTwentyFive(CTempTree& dir) {
    std::vector<std::string> entries;
    for (int i = 0; i < 40; ++i) {
        for (int j = 0; j < 25; ++j) {
            std::string entry = "d";
            entry.append(std::to_string(i)).append("/e").append(std::to_string(j)).append("/f");
            entries.push_back(entry);
        }
    }
    dir.Build(entries);
}

// While the file system is slow (the first opens wait, long enough that
// more reads in flight pay however busy the machine) the walk has more
// reads in flight than there are processors, up to its cap and never beyond;
// the reads that then compute (the later opens spin) list as with one
// thread, and every worker has ended when the walk returns.
TEST_F(ParallelWalkTest, WorkersGrowWhileReadsWaitUpToTheCap) {
    CTempTree dir;
    BuildFortyByTwentyFive(dir);
    // Of the 1,041 directories.
    constexpr unsigned kSlowOpens = 400;
    struct Row {
        unsigned threads;
        bool grows; // beyond the processors
    };
    const unsigned processors = ProcessorsAvailable();
    const Row rows[] = {
        {1, false}, {4, false}, {64, processors < 32}, {kDefaultThreads, processors < 128}};
    const Result one = Scan(dir.Root(), kOptionSets[1], 1);
    ExpectAsWithOneThread(dir.Root(), kOptionSets[1], 8);
    const std::size_t threadsBefore = fixture::ThreadsOfThisProcess();
    for (const Row& row : rows) {
        SCOPED_TRACE(ThreadsName(row.threads));
        std::atomic<unsigned> opens{0};
        CReadsHeld held;
        CDirSearch::SetFaultHookForTesting([&](const std::u16string&, long entry) {
            if (entry != -1) {
                return false;
            }
            // Where it is to grow, the file system stays slow until it has,
            // however long a busy machine keeps the workers from starting.
            if (++opens <= kSlowOpens || (row.grows && held.Peak() <= processors)) {
                held.Hold([] { std::this_thread::sleep_for(std::chrono::milliseconds(5)); });
                return false;
            }
            const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(100);
            while (std::chrono::steady_clock::now() < until) {
            }
            return false;
        });
        const Result many = Scan(dir.Root(), kOptionSets[1], row.threads);
        CDirSearch::SetFaultHookForTesting(nullptr);
        EXPECT_EQ(many.files, one.files);
        EXPECT_EQ(many.dirs, one.dirs);
        const unsigned cap =
            row.threads == kDefaultThreads ? CFileScanner::kMaxThreads : row.threads;
        EXPECT_LE(held.Peak(), cap);
        if (row.grows) {
            EXPECT_GT(held.Peak(), processors);
        }
        EXPECT_LE(fixture::ThreadsSettledTo(threadsBefore), threadsBefore)
            << "a worker was left running";
    }
}

// While the file system is slow (the first opens wait) the workers grow past
// the processors; once the reads compute they retire, back to one read a
// processor, before the walk ends. The reads compute whatever else the
// machine runs: the slow part of the tree is followed by a comb, each
// directory holding an empty one and the next, which the workers can read
// only a directory or two at a time, and the walk takes its time over each,
// so that between their reads the workers wait for the walk, not for a
// processor. The workers are counted as the threads this process runs while
// the walk takes up the comb.
TEST_F(ParallelWalkTest, WorkersRetireOnceReadsCompute) {
    if (ThreadCpuTimeGrain() > std::chrono::milliseconds(1)) {
        GTEST_SKIP() << "the thread clock is too coarse to weigh reads of a few microseconds "
                        "before the walk ends";
    }
    const unsigned processors = ProcessorsAvailable();
    // Room to grow to four reads a processor.
    const unsigned cap = std::min(CFileScanner::kMaxThreads, 4 * processors);
    if (2 * processors >= cap) {
        GTEST_SKIP() << "too many processors to grow past under the cap on reads in flight";
    }
    // The walk starts with one read a processor, its own included, and one
    // worker at least.
    const std::size_t startWorkers = std::max(1U, processors - 1);
    // 40 directories of 25 of one file each, 1,041 directories, of which at
    // most kMostSlowOpens are slow; then the comb z/{a/, n/{a/, n/{...}}},
    // kComb deep, made here a level at a time (the fixture's Build makes
    // every parent of every entry, which costs the square of the depth).
    CTempTree dir;
    BuildFortyByTwentyFive(dir);
    constexpr unsigned kMostSlowOpens = 600;
    constexpr int kComb = 1000;
    std::filesystem::path level = dir.Path("z");
    std::filesystem::create_directory(level);
    for (int i = 0; i < kComb; ++i) {
        std::filesystem::create_directory(level / "a");
        level /= "n";
        std::filesystem::create_directory(level);
    }

    // In the comb the walk takes a while over each directory, and counts the
    // threads.
    class CPacedSink final : public CWalkSink {
    public:
        bool OnDirectory(DirListing& listing) override {
            m_arrDirs.insert(m_arrDirs.end(), listing.dirViews.begin(), listing.dirViews.end());
            m_arrFiles.insert(m_arrFiles.end(), listing.fileViews.begin(), listing.fileViews.end());
            if (listing.dirViews.size() == 2 && listing.dirViews.back() == u"n") {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                m_nFewestThreads = std::min(m_nFewestThreads, fixture::ThreadsOfThisProcess());
            }
            return true;
        }
        Entries m_arrDirs;
        Entries m_arrFiles;
        std::size_t m_nFewestThreads = std::numeric_limits<std::size_t>::max();
    };
    const auto walk = [&dir](unsigned threads, CPacedSink& sink) {
        CFileScanner scanner;
        scanner.m_bRecursive = true;
        scanner.m_nThreads = threads;
        // Room enough for the slow reads to grow; far less than the comb.
        scanner.m_nReadAheadBytes = 64 * 1024;
        EXPECT_TRUE(scanner.Enumerate(Utf16FromFsBytes(dir.Root()), sink));
    };
    CPacedSink one;
    walk(1, one);
    // Counted after a walk with workers: a sanitizer may start a thread of
    // its own the first time there are several.
    ExpectAsWithOneThread(dir.Root(), kOptionSets[0], 8);
    const std::size_t threadsBefore = fixture::ThreadsOfThisProcess();

    std::atomic<unsigned> opens{0};
    std::atomic<bool> slow{true};
    CReadsHeld held;
    CDirSearch::SetFaultHookForTesting([&](const std::u16string&, long entry) {
        if (entry != -1 || !slow.load(std::memory_order_relaxed)) {
            return false;
        }
        // Slow until the reads in flight have grown past the processors,
        // however long a busy machine keeps the workers from starting.
        if (++opens > kMostSlowOpens || held.Peak() > processors) {
            slow = false;
            return false;
        }
        held.Hold([] { std::this_thread::sleep_for(std::chrono::milliseconds(10)); });
        return false;
    });
    CPacedSink many;
    walk(cap, many);
    CDirSearch::SetFaultHookForTesting(nullptr);
    EXPECT_EQ(many.m_arrFiles, one.m_arrFiles);
    EXPECT_EQ(many.m_arrDirs, one.m_arrDirs);
    EXPECT_GT(held.Peak(), processors);
    EXPECT_LE(many.m_nFewestThreads, threadsBefore + startWorkers)
        << "workers left of " << held.Peak() << " reads in flight";
    EXPECT_LE(fixture::ThreadsSettledTo(threadsBefore), threadsBefore)
        << "a worker was left running";
}

// Reads that all wait on one server, one open at a time (as every open under
// Wine goes through its server), look like waiting to the processor clock,
// yet more workers read no faster: the workers added retire and the walk
// soon grows no further, rather than toward its cap of threads.
TEST_F(ParallelWalkTest, WorkersThatReadNoFasterAreNotAdded) {
    CTempTree dir;
    BuildFortyByTwentyFive(dir);
    const Result one = Scan(dir.Root(), kOptionSets[1], 1);
    std::mutex server;
    CReadsHeld held;
    CDirSearch::SetFaultHookForTesting([&](const std::u16string&, long entry) {
        if (entry == -1) {
            held.Hold([&server] {
                const std::lock_guard lock(server);
                // Long enough that a busy machine's scheduling, which can
                // make a growth seem to pay, is small beside it.
                std::this_thread::sleep_for(std::chrono::milliseconds(4));
            });
        }
        return false;
    });
    const Result many = Scan(dir.Root(), kOptionSets[1], kDefaultThreads);
    CDirSearch::SetFaultHookForTesting(nullptr);
    EXPECT_EQ(many.files, one.files);
    EXPECT_EQ(many.dirs, one.dirs);
    // The reads in flight at once: one a processor to start with, a growth
    // or two that paid by chance besides, well short of the cap, which they
    // reached when growing did not have to pay. (Counted at once rather
    // than as the threads that ever read, which grow with every growth
    // tried and undone over a long walk.)
    EXPECT_LT(held.Peak(), CFileScanner::kMaxThreads / 2);
}

} // namespace
