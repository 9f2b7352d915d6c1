// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// first_line: how soon a listing program prints, against how long it runs.
//
//   first_line [-n RUNS] -- COMMAND [ARGUMENTS...]
//
// Runs COMMAND RUNS times (default 10), its stdout on a pipe of 1 MiB that
// is read as fast as it fills and thrown away, and times each run from the
// start to its first byte of output and to its exit. Prints one line per run
// and then the medians:
//
//   first_line: first 0.0041 s, whole 0.1902 s, first / whole 0.022 (medians of 10)
//
// (the ratio is the median of each run's own).
//
// Exits 1 when a run fails or prints nothing. A program that keeps its
// results until the end prints its first byte at about its whole time; one
// that streams, within a few milliseconds.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "bench/tool_args.h"

extern char** environ;

namespace {

const char kUsage[] =
    "usage: first_line [-n RUNS] -- COMMAND [ARGUMENTS...]\n"
    "Runs COMMAND RUNS times (default 10) with its output on a pipe that is read and\n"
    "thrown away, and prints the time to its first byte of output and to its exit,\n"
    "each run's and their medians.\n"
    "  -n, --runs RUNS   how many runs\n";

using Clock = std::chrono::steady_clock;

struct Timing {
    double first = 0;
    double whole = 0;
};

// One run; false when it could not start, failed or printed nothing.
bool TimeOnce(const std::vector<std::string>& command, Timing& timing) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        std::perror("first_line: pipe");
        return false;
    }
    // A large pipe spares the program waits on a reader that is slower to
    // wake than it is to write.
    fcntl(pipeFds[0], F_SETPIPE_SZ, 1 << 20);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
    std::vector<char*> argv;
    for (const std::string& argument : command) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    const auto start = Clock::now();
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (spawned != 0) {
        std::fprintf(stderr, "first_line: cannot run %s: %s\n", argv[0], std::strerror(spawned));
        close(pipeFds[0]);
        return false;
    }
    const std::size_t kChunk = 1 << 20;
    const auto buffer = std::make_unique<char[]>(kChunk);
    bool printed = false;
    for (;;) {
        const ssize_t got = read(pipeFds[0], buffer.get(), kChunk);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        if (!printed) {
            timing.first = std::chrono::duration<double>(Clock::now() - start).count();
            printed = true;
        }
    }
    close(pipeFds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    timing.whole = std::chrono::duration<double>(Clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "first_line: %s failed (status %d)\n", argv[0], status);
        return false;
    }
    if (!printed) {
        std::fprintf(stderr, "first_line: %s printed nothing\n", argv[0]);
        return false;
    }
    return true;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

} // namespace

int main(int argc, char** argv) {
    std::size_t runs = 10;
    const std::vector<COptionSpec> options = {
        {'n', "runs", true,
         [&runs](std::string_view value) { return ReadCount(value, "-n", runs); }},
    };
    std::vector<std::string> command;
    if (const int status = ReadToolArguments(argc, argv, kUsage, options, 1,
                                             static_cast<std::size_t>(argc), command);
        status >= 0) {
        return status;
    }
    std::vector<double> first;
    std::vector<double> whole;
    std::vector<double> ratio;
    for (std::size_t run = 0; run < runs; ++run) {
        Timing timing;
        if (!TimeOnce(command, timing)) {
            return 1;
        }
        std::printf("run %zu: first %.4f s, whole %.4f s\n", run + 1, timing.first, timing.whole);
        first.push_back(timing.first);
        whole.push_back(timing.whole);
        ratio.push_back(timing.first / timing.whole);
    }
    std::printf("first_line: first %.4f s, whole %.4f s, first / whole %.3f (medians of %zu)\n",
                Median(first), Median(whole), Median(ratio), runs);
    return 0;
}
