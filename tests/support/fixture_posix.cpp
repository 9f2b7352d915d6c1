// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

#include "tests/support/fixture.h"
#include "tests/support/fixture_platform.h"

extern char** environ;

namespace fixture {

namespace {

std::vector<std::string> EntryNames(int dirFd) {
    std::vector<std::string> names;
    // fdopendir takes over the descriptor it is given, so give it a copy.
    DIR* dir = fdopendir(dup(dirFd));
    if (dir == nullptr)
        return names;
    rewinddir(dir);
    while (const dirent* entry = readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..")
            names.emplace_back(name);
    }
    closedir(dir);
    return names;
}

std::string ReadAll(std::FILE* file) {
    std::string text;
    std::rewind(file);
    char buffer[65536];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, got);
    return text;
}

// Long enough for valgrind on a small tree; a walk that loops never ends.
constexpr int kRunSeconds = 240;

// The child's wait status, or -1 when it had to be killed.
int WaitOrKill(pid_t pid) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::seconds(kRunSeconds);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (Clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return status;
}

// nobody and nogroup on Debian, and the overflow id of the kernel.
constexpr uid_t kUnprivilegedId = 65534;

// RunUnprivileged's child status when it could not drop to that user.
constexpr int kCannotDrop = 3;

// Set in RunUnprivileged's child only: zendrel-scan through a descriptor
// opened before the drop.
std::string g_strScanProgram;

int FailedParts() {
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    if (test == nullptr)
        return 0;
    int failed = 0;
    for (int i = 0; i < test->result()->total_part_count(); ++i)
        failed += test->result()->GetTestPartResult(i).failed() ? 1 : 0;
    return failed;
}

std::string ErrnoText(const char* call) {
    return std::string(call) + ": " + std::strerror(errno);
}

// Gives up root for good; the reason when that cannot be done.
std::string DropRoot() {
    if (geteuid() != 0)
        return "";
    if (setgroups(0, nullptr) != 0)
        return ErrnoText("setgroups");
    if (setgid(kUnprivilegedId) != 0)
        return ErrnoText("setgid(65534)");
    if (setuid(kUnprivilegedId) != 0)
        return ErrnoText("setuid(65534)");
    if (geteuid() == 0 || setuid(0) == 0)
        return "root's powers survived setuid(65534)";
    return "";
}

// The child's side of RunUnprivileged; never returns.
[[noreturn]] void RunChild(const std::function<void()>& body, int reasonFd, int failedBefore) {
    // The build tree may be closed to other users, so zendrel-scan is opened
    // while the child can still reach it, and later run through /proc.
    const int program = open(ZENDREL_SCAN_PATH, O_RDONLY | O_CLOEXEC);
    const std::string why = DropRoot();
    if (!why.empty()) {
        [[maybe_unused]] const ssize_t written = write(reasonFd, why.data(), why.size());
        _exit(kCannotDrop);
    }
    if (program >= 0) {
        const std::string viaFd = "/proc/self/fd/" + std::to_string(program);
        if (access(viaFd.c_str(), X_OK) == 0)
            g_strScanProgram = viaFd;
    }
    try {
        body();
    } catch (const std::exception& e) {
        ADD_FAILURE() << "exception: " << e.what();
    } catch (...) {
        ADD_FAILURE() << "an exception that is no std::exception";
    }
    std::fflush(stdout);
    std::fflush(stderr);
    // _exit: the parent's objects, copied into the child, are the parent's to
    // clean up.
    _exit(FailedParts() > failedBefore ? 1 : 0);
}

} // namespace

namespace platform {

void MakeParents(const std::string& path) {
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        const std::string dir = path.substr(0, slash);
        if (mkdir(dir.c_str(), 0755) == 0)
            chmod(dir.c_str(), 0755);
    }
}

void MakeLink(const std::string& path, const std::string& target) {
    ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0) << path << " -> " << target;
}

void WriteBytes(const std::string& path, std::string_view content) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    EXPECT_EQ(std::fwrite(content.data(), 1, content.size(), file), content.size());
    std::fclose(file);
    chmod(path.c_str(), 0644);
}

} // namespace platform

CTempTree::CTempTree() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern =
        std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/zendrel-test-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a temporary directory");
    m_strRoot = pattern;
    chmod(m_strRoot.c_str(), 0755);
}

CTempTree::~CTempTree() {
    RemoveTree(m_strRoot);
}

void RemoveTree(const std::string& path) {
    chmod(path.c_str(), 0700);
    int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        unlink(path.c_str());
        return;
    }
    // The names from path down to the directory behind fd. Going back up
    // through ".." keeps one descriptor open and never forms a long path.
    std::vector<std::string> below;
    while (true) {
        std::string subdir;
        for (const std::string& name : EntryNames(fd)) {
            struct stat info {};
            if (fstatat(fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISDIR(info.st_mode)) {
                subdir = name;
                break;
            }
            unlinkat(fd, name.c_str(), 0);
        }
        if (!subdir.empty()) {
            fchmodat(fd, subdir.c_str(), 0700, 0);
            const int child =
                openat(fd, subdir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child < 0)
                break;
            close(fd);
            fd = child;
            below.push_back(subdir);
            continue;
        }
        if (below.empty())
            break;
        const int parent = openat(fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (parent < 0)
            break;
        close(fd);
        fd = parent;
        unlinkat(fd, below.back().c_str(), AT_REMOVEDIR);
        below.pop_back();
    }
    close(fd);
    rmdir(path.c_str());
}

std::string RunUnprivileged(const std::function<void()>& body) {
    int reason[2];
    if (pipe2(reason, O_CLOEXEC) != 0) {
        ADD_FAILURE() << ErrnoText("pipe2");
        return "";
    }
    // What sits in the buffers would otherwise be printed twice.
    std::fflush(stdout);
    std::fflush(stderr);
    const int failedBefore = FailedParts();
    const pid_t pid = fork();
    if (pid == 0) {
        close(reason[0]);
        RunChild(body, reason[1], failedBefore);
    }
    close(reason[1]);
    if (pid < 0) {
        close(reason[0]);
        ADD_FAILURE() << ErrnoText("fork");
        return "";
    }
    const int status = WaitOrKill(pid);
    std::string why;
    char buffer[256];
    ssize_t got = 0;
    while ((got = read(reason[0], buffer, sizeof buffer)) > 0)
        why.append(buffer, static_cast<std::size_t>(got));
    close(reason[0]);
    if (status == -1)
        ADD_FAILURE() << "the unprivileged part did not end within " << kRunSeconds << " seconds";
    else if (WIFEXITED(status) && WEXITSTATUS(status) == kCannotDrop)
        return "cannot become the unprivileged user 65534: " + why;
    else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        ADD_FAILURE() << "the unprivileged part failed (its failures are printed above), status "
                      << (WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    return "";
}

void GiveToUnprivileged(const std::string& path) {
    if (geteuid() == 0) {
        EXPECT_EQ(lchown(path.c_str(), kUnprivilegedId, kUnprivilegedId), 0) << path;
    }
}

std::string TurkishLocale() {
    static const std::string name = [] {
        static CTempTree dir;
        const std::string localedef = "/usr/bin/localedef";
        if (::access(localedef.c_str(), X_OK) != 0) {
            return std::string();
        }
        const RunResult made =
            RunProgram({localedef, "-i", "tr_TR", "-f", "UTF-8", dir.Path("tr_TR.UTF-8")});
        if (made.exitCode != 0) {
            return std::string();
        }
        ::setenv("LOCPATH", dir.Root().c_str(), 1);
        return std::string("tr_TR.UTF-8");
    }();
    return name;
}

// Linux's /proc; 0 on a system without it, so that a check of before against
// after still holds there, if with nothing to tell.
std::size_t ThreadsOfThisProcess() {
    const int fd = ::open("/proc/self/task", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return 0;
    }
    const std::size_t count = EntryNames(fd).size();
    ::close(fd);
    return count;
}

RunResult RunProgram(const std::vector<std::string>& argv, const RunSetup& setup) {
    RunResult result;
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    if (out == nullptr || err == nullptr) {
        ADD_FAILURE() << "cannot make temporary files for the output";
        return result;
    }
    // Everything the child needs is made here: between fork and exec only
    // async-signal-safe calls may run, for the test runner has threads.
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    std::vector<char*> env;
    for (char** entry = environ; *entry != nullptr; ++entry)
        env.push_back(*entry);
    for (const std::string& entry : setup.environment)
        env.push_back(const_cast<char*>(entry.c_str()));
    env.push_back(nullptr);
    // A pipe whose only reader is gone before the child starts, so its
    // first write fails however quickly it comes.
    int pipeFds[2] = {-1, -1};
    if (setup.output == Stdout::NoReader || setup.output == Stdout::FirstLine) {
        if (pipe2(pipeFds, O_CLOEXEC) != 0) {
            ADD_FAILURE() << "cannot make a pipe";
            return result;
        }
        if (setup.output == Stdout::NoReader) {
            close(pipeFds[0]);
            pipeFds[0] = -1;
        }
    }
    // A terminal, raw so that it hands on the bytes as written (no CR added
    // before each LF).
    int terminal = -1;
    int terminalSide = -1;
    if (setup.output == Stdout::Terminal) {
        terminal = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (terminal < 0 || grantpt(terminal) != 0 || unlockpt(terminal) != 0 ||
            (terminalSide = open(ptsname(terminal), O_RDWR | O_NOCTTY | O_CLOEXEC)) < 0) {
            ADD_FAILURE() << "cannot make a pseudo-terminal";
            return result;
        }
        termios raw{};
        tcgetattr(terminalSide, &raw);
        cfmakeraw(&raw);
        tcsetattr(terminalSide, TCSANOW, &raw);
    }
    const pid_t pid = fork();
    if (pid == 0) {
        const int in = open("/dev/null", O_RDONLY);
        dup2(in, 0);
        switch (setup.output) {
        case Stdout::Capture:
            dup2(fileno(out), 1);
            break;
        case Stdout::DevFull:
            dup2(open("/dev/full", O_WRONLY), 1);
            break;
        case Stdout::Closed:
            close(1);
            break;
        case Stdout::Terminal:
            dup2(terminalSide, 1);
            break;
        case Stdout::NoReader:
        case Stdout::FirstLine: {
            dup2(pipeFds[1], 1);
            // An ignored signal stays ignored across exec.
            struct sigaction ignore {};
            ignore.sa_handler = SIG_IGN;
            sigaction(SIGPIPE, &ignore, nullptr);
            break;
        }
        }
        dup2(fileno(err), 2);
        if (setup.addressSpaceBytes != 0) {
            const rlimit limit{setup.addressSpaceBytes, setup.addressSpaceBytes};
            setrlimit(RLIMIT_AS, &limit);
        }
        for (int i = 0; i < setup.inheritedDescriptors; ++i) {
            open("/dev/null", O_RDONLY);
        }
        if (setup.openFiles != 0) {
            const rlimit limit{setup.openFiles, setup.openFiles};
            setrlimit(RLIMIT_NOFILE, &limit);
        }
        if (setup.openFiles != 0 && setup.freeDescriptors >= 0) {
            close_range(3, ~0U, 0);
            const auto held = static_cast<int>(setup.openFiles) - 3 - setup.freeDescriptors;
            for (int i = 0; i < held; ++i) {
                open("/dev/null", O_RDONLY);
            }
        }
        execve(argv[0].c_str(), args.data(), env.data());
        _exit(127);
    }
    if (pipeFds[1] >= 0)
        close(pipeFds[1]);
    std::string terminalText;
    if (terminal >= 0) {
        // Until the program's side closes, which Linux reports as EIO.
        close(terminalSide);
        char buffer[4096];
        ssize_t got = 0;
        while ((got = read(terminal, buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR))
            terminalText.append(buffer, static_cast<std::size_t>(got > 0 ? got : 0));
        close(terminal);
    }
    std::string firstLine;
    if (pipeFds[0] >= 0) {
        // Up to the first newline, or the end, a byte at a time, so that
        // nothing after the line is taken from the pipe.
        char ch = '\0';
        while (ch != '\n' && read(pipeFds[0], &ch, 1) == 1)
            firstLine.push_back(ch);
        close(pipeFds[0]);
    }
    if (pid > 0) {
        const int status = WaitOrKill(pid);
        if (status == -1) {
            ADD_FAILURE() << argv[0] << " did not end within " << kRunSeconds << " seconds";
            result.exitCode = 128 + SIGKILL;
        } else {
            result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        result.out = setup.output == Stdout::FirstLine  ? firstLine
                     : setup.output == Stdout::Terminal ? terminalText
                                                        : ReadAll(out);
        result.err = ReadAll(err);
    } else {
        ADD_FAILURE() << "cannot start " << argv[0];
    }
    std::fclose(out);
    std::fclose(err);
    return result;
}

void BuildChain(const std::string& dir, int depth) {
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0) << dir;
    for (int level = 0; level < depth; ++level) {
        ASSERT_EQ(mkdirat(fd, "d", 0755), 0) << level;
        const int next = openat(fd, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        close(fd);
        ASSERT_GE(next, 0) << level;
        fd = next;
        const int file = openat(fd, "f", O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        ASSERT_GE(file, 0) << level;
        close(file);
    }
    close(fd);
}

int DeepestChain() {
    return 100000;
}

void RunOnSmallStack(std::size_t stackBytes, const std::function<void()>& body) {
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, stackBytes), 0);
    const auto run = [](void* argument) -> void* {
        (*static_cast<const std::function<void()>*>(argument))();
        return nullptr;
    };
    pthread_t thread;
    const int started =
        pthread_create(&thread, &attributes, run, const_cast<std::function<void()>*>(&body));
    pthread_attr_destroy(&attributes);
    ASSERT_EQ(started, 0) << std::strerror(started);
    pthread_join(thread, nullptr);
}

void SetEnvironment(const char* name, const char* value) {
    if (value != nullptr)
        setenv(name, value, 1);
    else
        unsetenv(name);
}

std::string ScanProgram() {
    return g_strScanProgram.empty() ? ZENDREL_SCAN_PATH : g_strScanProgram;
}

} // namespace fixture
