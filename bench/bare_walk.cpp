// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// bare_walk: the floor for the scan benchmarks, a walk that keeps nothing.
//
//   bare_walk [-j N] DIR   prints the number of non-directory entries below DIR
//
// It does the least a recursive listing can do: each directory is opened
// relative to its parent's descriptor, read with getdents64 into a large
// buffer, and typed by d_type (fstatat only when the file system leaves the
// type unknown). Names are neither converted, copied, sorted nor printed, and
// symbolic links are counted, never followed.
//
// With -j N above 1, N threads share one stack of open directories: each
// takes the top one, reads it, and pushes the subdirectories it opened. That
// is the floor of a threaded walk: no order, no results, one lock. The
// descriptor limit is raised to its hard limit first, and at most a quarter
// of it waits on the stack; a subdirectory met while the stack is that full,
// or that finds no descriptor free, is walked on the spot, as the one-thread
// walk does (under a limit too low for that, subtrees are left out, which
// run.sh's count check shows). The one-thread walk keeps each level's descriptor
// and buffer open while it visits the level below, so a tree deeper than the
// descriptor limit is cut off there; the generated trees are six levels deep.
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "bench/tool_args.h"

namespace {

constexpr std::size_t kBufferSize = 256 * 1024;

const char kUsage[] =
    "usage: bare_walk [-j N] DIR\n"
    "Counts the non-directory entries below DIR with the least work a walk can do\n"
    "(openat, getdents64, d_type) and prints the count.\n"
    "  -j, --threads N   read with N threads sharing one stack of directories (default 1)\n";

// Calls found(name, isDirectory) for each entry of the open directory dirFd.
template <typename Found> void ReadEntries(int dirFd, char* buffer, Found&& found) {
    for (;;) {
        const ssize_t got = getdents64(dirFd, buffer, kBufferSize);
        if (got <= 0) {
            return;
        }
        for (ssize_t offset = 0; offset < got;) {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer + offset);
            offset += entry->d_reclen;
            const char* name = entry->d_name;
            if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) {
                continue;
            }
            unsigned char type = entry->d_type;
            if (type == DT_UNKNOWN) {
                struct stat info {};
                if (fstatat(dirFd, name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
                    continue;
                }
                type = S_ISDIR(info.st_mode) ? DT_DIR : DT_REG;
            }
            found(name, type == DT_DIR);
        }
    }
}

int OpenBelow(int dirFd, const char* name) {
    return openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

class CBareWalker {
public:
    unsigned long long Files() const { return m_nFiles; }

    void Walk(int dirFd, std::size_t depth) {
        if (m_arrBuffers.size() <= depth) {
            m_arrBuffers.push_back(std::make_unique<char[]>(kBufferSize));
        }
        ReadEntries(dirFd, m_arrBuffers[depth].get(), [&](const char* name, bool directory) {
            if (!directory) {
                ++m_nFiles;
                return;
            }
            if (const int childFd = OpenBelow(dirFd, name); childFd >= 0) {
                Walk(childFd, depth + 1);
                close(childFd);
            }
        });
    }

private:
    unsigned long long m_nFiles = 0;
    std::vector<std::unique_ptr<char[]>> m_arrBuffers;
};

// The threaded floor: one stack of open directories under one lock. m_mutex
// guards m_arrStack and m_nBusy; a thread waits while the stack is empty and
// another is still reading, for that one may push more.
class CSharedStackWalk {
public:
    // At most mostQueued directories wait open on the stack.
    CSharedStackWalk(int startFd, std::size_t mostQueued) : m_nMostQueued(mostQueued) {
        m_arrStack.push_back(startFd);
    }

    unsigned long long Run(std::size_t threads) {
        std::vector<std::thread> workers;
        for (std::size_t i = 1; i < threads; ++i) {
            workers.emplace_back([this] { Work(); });
        }
        Work();
        for (std::thread& worker : workers) {
            worker.join();
        }
        return m_nFiles;
    }

private:
    void Work() {
        const auto buffer = std::make_unique<char[]>(kBufferSize);
        CBareWalker inPlace;
        std::vector<int> opened;
        unsigned long long files = 0;
        for (;;) {
            int dirFd = -1;
            {
                std::unique_lock lock(m_mutex);
                m_ready.wait(lock, [this] { return !m_arrStack.empty() || m_nBusy == 0; });
                if (m_arrStack.empty()) {
                    break;
                }
                dirFd = m_arrStack.back();
                m_arrStack.pop_back();
                m_nQueued.store(m_arrStack.size(), std::memory_order_relaxed);
                ++m_nBusy;
            }
            ReadEntries(dirFd, buffer.get(), [&](const char* name, bool directory) {
                if (!directory) {
                    ++files;
                    return;
                }
                // A full stack holds descriptors enough: the subtree is
                // walked here instead.
                if (m_nQueued.load(std::memory_order_relaxed) >= m_nMostQueued) {
                    WalkInPlace(dirFd, name, inPlace);
                    return;
                }
                if (const int childFd = OpenBelow(dirFd, name); childFd >= 0) {
                    opened.push_back(childFd);
                } else if (errno == EMFILE || errno == ENFILE) {
                    WalkInPlace(dirFd, name, inPlace);
                }
            });
            close(dirFd);
            bool done = false;
            {
                std::lock_guard lock(m_mutex);
                m_arrStack.insert(m_arrStack.end(), opened.begin(), opened.end());
                m_nQueued.store(m_arrStack.size(), std::memory_order_relaxed);
                --m_nBusy;
                done = m_arrStack.empty() && m_nBusy == 0;
            }
            if (done || opened.size() > 1) {
                m_ready.notify_all();
            } else if (!opened.empty()) {
                m_ready.notify_one();
            }
            opened.clear();
        }
        m_nFiles += files + inPlace.Files();
    }

    // Walks the subtree of name on this thread, waiting a little for a
    // descriptor while the others give theirs back; a subtree given up is
    // missing from the count, which run.sh compares.
    static void WalkInPlace(int parentFd, const char* name, CBareWalker& walker) {
        for (int attempt = 0; attempt < 100000; ++attempt) {
            if (const int fd = OpenBelow(parentFd, name); fd >= 0) {
                walker.Walk(fd, 0);
                close(fd);
                return;
            }
            std::this_thread::yield();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::vector<int> m_arrStack;
    std::size_t m_nBusy = 0;
    // m_arrStack's size, read without the lock to decide where a subtree goes.
    std::atomic<std::size_t> m_nQueued{1};
    const std::size_t m_nMostQueued;
    std::atomic<unsigned long long> m_nFiles{0};
};

} // namespace

int main(int argc, char** argv) {
    std::size_t threads = 1;
    const std::vector<COptionSpec> options = {
        {'j', "threads", true,
         [&threads](std::string_view value) { return ReadCount(value, "-j", threads); }},
    };
    std::vector<std::string> operands;
    if (const int status = ReadToolArguments(argc, argv, kUsage, options, 1, 1, operands);
        status >= 0) {
        return status;
    }
    const int fd = open(operands[0].c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        std::fprintf(stderr, "bare_walk: %s: %s\n", operands[0].c_str(), std::strerror(errno));
        return 1;
    }
    unsigned long long files = 0;
    if (threads > 1) {
        rlimit limit{};
        getrlimit(RLIMIT_NOFILE, &limit);
        if (limit.rlim_cur < limit.rlim_max) {
            limit.rlim_cur = limit.rlim_max;
            setrlimit(RLIMIT_NOFILE, &limit);
            getrlimit(RLIMIT_NOFILE, &limit);
        }
        // A quarter of the limit may wait on the stack, which leaves each
        // thread the descriptors of a deep walk in place.
        files = CSharedStackWalk(fd, static_cast<std::size_t>(limit.rlim_cur) / 4).Run(threads);
    } else {
        CBareWalker walker;
        walker.Walk(fd, 0);
        close(fd);
        files = walker.Files();
    }
    std::printf("%llu\n", files);
    return 0;
}
