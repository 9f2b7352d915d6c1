// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// zendrel-scan's command-line conventions, applied to a table of options, in standard C++ alone.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// One option the command line knows. An option that takes a value is one
// line of the table, its handler checking and keeping the value:
//
//   {'j', "threads", true, [&](std::string_view v) { return SetThreads(v); }},
struct COptionSpec {
    char shortName = '\0';     // '\0' when it has none
    std::string_view longName; // without the dashes; empty when it has none
    bool takesValue = false;
    // Called for each use, in order, with the value ("" for a flag). Returns
    // "" to go on, or the message of a usage error, e.g.
    // "not a number of threads: 'x'".
    std::function<std::string(std::string_view value)> apply;
    // The rest of the command line is not looked at (--help, --version).
    bool stops = false;
};

// Reads the arguments after the program's name as getopt_long does:
//
//   -rf                     two flags, -r and -f
//   -jN, -j N               a short option's value: the rest of its argument,
//                           else the next argument
//   --name=TEXT, --name TEXT   a long option's value ("--name=" gives "")
//   --                      the rest are operands, dashes and all
//   -, "", anything else    an operand; operands and options may mix
//
// A value is taken as it is, even when it begins with '-'. Long names must be
// given in full. Returns "" with the operands in order, or a usage message,
// such as "unknown option -x", "missing value for --include-files" or
// "--dirs takes no value"; the argument it names may hold any bytes.
std::string ParseCommandLine(int argc, const char* const* argv,
                             const std::vector<COptionSpec>& options,
                             std::vector<std::string>& operands);
