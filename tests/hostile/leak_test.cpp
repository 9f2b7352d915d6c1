// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// zendrel-scan under valgrind's leak checker, on a hostile tree and a case
// file. The sanitizer build leaves this to LeakSanitizer, which watches every
// run of zendrel-scan there.
#include <gtest/gtest.h>

#include "tests/support/fixture.h"

namespace {

using namespace fixture;

// Runs zendrel-scan as a child of valgrind, once per argument list over the same tree, and fails
// when valgrind reports an error or a leak. The scan's own output and success go unchecked.
TEST(Leaks, ScanReportsNoLeakUnderValgrind) {
    const std::string valgrind = ZENDREL_VALGRIND_PATH;
    if (valgrind.empty())
        GTEST_SKIP() << "valgrind is not installed, or this build runs under the sanitizers";
    CTempTree tree;
    // Followed blindly, a/up leads back to the root and loop/me to its own directory.
    tree.Build({"a/b/c/deep.txt", "a/x.cpp", "odd\nname", "caf\xe9", "a/up -> ..",
                "loop/me -> ../loop", "dangling -> nowhere", "B.txt"});
    tree.WriteFile("test.txt", "# cases\n\"*.cpp\" \"x.cpp\" true\n\"a?c\" \"abc\" true\n\n");

    const std::vector<std::vector<std::string>> runs = {
        {"-r", "-f", tree.Root()},
        {"-r", "-0", "--dirs", "--exclude-dirs", "b;loop", "--nocase-files", "--include-files",
         "*.TXT;*.cpp", tree.Root()},
        {"--count", "-r", tree.Root()},
        {"--self-test", tree.Path("test.txt")},
        {"-r", tree.Path("missing")},
    };
    for (const std::vector<std::string>& args : runs) {
        // Counting all leak kinds as errors makes even still-reachable blocks end in exit code 99.
        std::vector<std::string> argv = {valgrind,
                                         "--quiet",
                                         "--leak-check=full",
                                         "--errors-for-leak-kinds=all",
                                         "--error-exitcode=99",
                                         ScanProgram()};
        argv.insert(argv.end(), args.begin(), args.end());
        // Reads args[1], so each run needs at least two arguments.
        SCOPED_TRACE(args.front() + " " + args[1]);
        const RunResult run = RunProgram(argv);
        // Other nonzero codes pass, since the run on the missing path may fail by itself.
        EXPECT_NE(run.exitCode, 99) << run.err;
        // Valgrind prefixes its messages with ==pid==, and --quiet leaves out the banner.
        EXPECT_EQ(run.err.find("=="), std::string::npos) << run.err;
    }
}

} // namespace
