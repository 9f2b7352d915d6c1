// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// Fixture trees, program runs and listings shared by the engine, zendrel-scan and hostile-input
// tests.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/path_separator.h"

namespace fixture {

// Paths are the file system's bytes on POSIX and UTF-8 on Windows, with the
// platform's separator; tests write relative paths with '/', which Path and
// Native turn into that separator.
inline constexpr char kSeparator = static_cast<char>(kPathSeparator);
// path with each '/' made the platform's separator, and back again:
// Native("a/b") is "a\b" on Windows; Slashed(Native(p)) == p.
std::string Native(std::string_view path);
std::string Slashed(std::string_view path);

// A fresh directory under $TMPDIR or /tmp (on Windows, the user's
// temporary folder), removed with everything below it
// when the object goes, however deep the tree and whatever its permissions.
// The root and what Build makes are open to every user whatever the umask
// (directories 0755, files 0644), so that RunUnprivileged's child reads them.
//
//   CTempTree tree;
//   tree.Build({"src/", "src/a.cpp", "up -> .."});   // dir, file, symbolic link
//   tree.Path("src/a.cpp")                           // "/tmp/zendrel-test-XXXXXX/src/a.cpp"
class CTempTree {
public:
    CTempTree();
    ~CTempTree();
    CTempTree(const CTempTree&) = delete;
    CTempTree& operator=(const CTempTree&) = delete;

    const std::string& Root() const { return m_strRoot; }
    std::string Path(std::string_view relative) const;

    // Creates each entry below the root, in order, parents first as needed:
    // a trailing '/' makes a directory, "name -> target" a symbolic link,
    // anything else an empty file. Names are bytes and may hold anything but
    // '/' and NUL (and " -> ", which Build reads as a link).
    void Build(const std::vector<std::string>& entries) const;
    void WriteFile(std::string_view relative, std::string_view content) const;

private:
    std::string m_strRoot;
};

// Removes path and everything below it, one descriptor at a time, so that
// trees deeper than the path limit or the descriptor limit go too.
void RemoveTree(const std::string& path);

// Runs body in a child process as an unprivileged user, so that permission
// checks apply even when the tests run as root: as root the child drops to
// uid and gid 65534 (nobody) first, otherwise it keeps this user. Failures
// that body reports are printed by the child and fail the calling test.
// Returns why body could not run, or "" when it ran:
//
//   if (const std::string why = RunUnprivileged([&] { EXPECT_...; }); !why.empty())
//       GTEST_SKIP() << why;
//
// Within body, ScanProgram() names a path that the child can execute even when
// the build tree is closed to other users. Files body reads must be open to
// others (CTempTree's root and what Build makes are).
[[nodiscard]] std::string RunUnprivileged(const std::function<void()>& body);

// Makes path (not what lies below it) the unprivileged user's when this
// process is root, so that body may change its permissions; otherwise does
// nothing.
void GiveToUnprivileged(const std::string& path);

// "tr_TR.UTF-8", compiled from the system's locale sources into a directory
// of this process's own (once), with LOCPATH pointing there so setlocale
// finds it; empty when localedef or the sources are missing. Turkish is the
// locale where ASCII folds differently: 'I' folds to U+0131, not to 'i'.
std::string TurkishLocale();

// The threads this process runs now, to tell that a walk left none behind;
// 0 where the system does not say (POSIX without /proc).
std::size_t ThreadsOfThisProcess();
// The threads this process runs once those that are ending have gone, or
// after a few seconds those it runs then: a thread joined a moment ago may
// still be listed while the system takes it down.
//   EXPECT_EQ(fixture::ThreadsSettledTo(before), before);
std::size_t ThreadsSettledTo(std::size_t expected);

// A walk caught in the middle of a read for as long as a test needs: once
// Close is called, every read whose fault hook calls Hold waits there until
// Open. Safe from any thread.
//
//   CReadGate gate;
//   CDirSearch::SetFaultHookForTesting(gate.HoldingOpensOf(u"/slow/"));
//   gate.Close();  ...  gate.Held() > 0  ...  gate.Open();
class CReadGate {
public:
    void Close() {
        const std::lock_guard lock(m_mutex);
        m_bClosed = true;
    }
    void Open() {
        {
            const std::lock_guard lock(m_mutex);
            m_bClosed = false;
        }
        m_opened.notify_all();
    }
    void Hold() {
        std::unique_lock lock(m_mutex);
        if (m_bClosed) {
            ++m_nHeld;
            m_opened.wait(lock, [this] { return !m_bClosed; });
        }
    }
    // A fault hook that holds the opens of the directories whose paths
    // contain part.
    std::function<bool(const std::u16string& path, long entry)>
    HoldingOpensOf(std::u16string part) {
        return [this, part = std::move(part)](const std::u16string& path, long entry) {
            if (entry == -1 && path.find(part) != std::u16string::npos) {
                Hold();
            }
            return false;
        };
    }
    // How many reads have been held so far.
    std::size_t Held() {
        const std::lock_guard lock(m_mutex);
        return m_nHeld;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_opened;
    bool m_bClosed = false;
    std::size_t m_nHeld = 0;
};

struct RunResult {
    int exitCode = -1; // the exit status, or 128 + signal
    std::string out;
    std::string err;
};

// Runs a program directly (no shell sees the arguments) and collects its
// output; argv[0] is the program's path.
RunResult RunProgram(const std::vector<std::string>& argv);

// Where the program's standard output goes.
enum class Stdout {
    Capture,  // into RunResult::out
    DevFull,  // /dev/full: every write fails with ENOSPC
    Closed,   // no descriptor 1 at all: EBADF
    NoReader, // a pipe nobody reads, SIGPIPE ignored: EPIPE
    // a pipe read up to its first newline (which RunResult::out gets) and
    // then closed, as `| head -1` does; SIGPIPE ignored, so EPIPE after it.
    FirstLine,
    // a pseudo-terminal in raw mode, read whole into RunResult::out (POSIX)
    Terminal,
};

struct RunSetup {
    Stdout output = Stdout::Capture;
    // RLIMIT_AS for the program, so that allocation fails at once and cleanly
    // rather than the kernel's out-of-memory killer stepping in; 0 for none.
    // See IsSanitizerBuild.
    unsigned long addressSpaceBytes = 0;
    // RLIMIT_NOFILE for the program, 0 for none; and how many descriptors
    // (on /dev/null) it inherits open beside the standard three, as from a
    // parent that leaves them open. POSIX only.
    unsigned long openFiles = 0;
    int inheritedDescriptors = 0;
    // With openFiles, the program starts with exactly this many descriptors
    // free: every one beside the standard three is closed and the rest of
    // the limit held open on /dev/null. -1: as they come. POSIX only.
    int freeDescriptors = -1;
    // "NAME=value" entries added to the program's environment.
    std::vector<std::string> environment{};
};

// The same with the program's surroundings set up first, e.g.
//   RunProgram({ScanProgram(), "--version"}, {.output = Stdout::DevFull})
RunResult RunProgram(const std::vector<std::string>& argv, const RunSetup& setup);

// Whether this build runs under AddressSanitizer or ThreadSanitizer, which reserve terabytes
// of address space at start, so that no RLIMIT_AS can be set for it.
bool IsSanitizerBuild();

// A chain of depth directories "d" below dir, each holding a file "f", built
// one level at a time so that it may outgrow the path limit.
void BuildChain(const std::string& dir, int depth);

// How many levels deep the deepest tree a test lists goes here: 100,000 on
// POSIX; on Windows 300, as there every directory opens by its whole path,
// which Wine resolves name by name again, so that a chain deep enough to
// need more than a small stack (some 800 levels) takes minutes to build.
int DeepestChain();

// Runs body on a thread of its own with a stack of stackBytes, and waits
// for it to end; gtest's failures in body count for the calling test.
void RunOnSmallStack(std::size_t stackBytes, const std::function<void()>& body);

// Sets the environment variable name to value, or removes it for null.
void SetEnvironment(const char* name, const char* value);

// zendrel-scan's path in this build.
std::string ScanProgram();
// zendrel-scan run with arguments, e.g. RunScan({"-r", dir}, {.openFiles = 16}).
RunResult RunScan(const std::vector<std::string>& arguments, const RunSetup& setup = {});

// Entries as the file system's bytes, in result order.
struct Listing {
    std::vector<std::string> files;
    std::vector<std::string> dirs;
};

// One recursive walk by the engine with full paths (or bare names), with
// threads threads (0: the scanner's default).
Listing ListWithEngine(const std::string& dir, bool fullPath = true, unsigned threads = 0);
// The same walk by zendrel-scan -r with -0 (and -f), its files and then its
// --dirs result. A run whose stderr is not err fails the test, and so does
// one that does not end with status 0 (1 when err is not empty).
Listing ListWithScan(const std::string& dir, bool fullPath = true, const std::string& err = "");

// The parts of text between the terminators, each entry ending in one.
std::vector<std::string> SplitTerminated(const std::string& text, char terminator);

} // namespace fixture
