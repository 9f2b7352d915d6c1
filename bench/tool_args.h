// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// The command line of every bench tool: zendrel-scan's conventions, -h and
// --help, and a usage error that names the tool.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_line.h"

// Reads argv by cli/command_line.h's rules, with -h/--help added to options.
// usage is the tool's help, its first line "usage: TOOL ARGS". Returns -1
// when the tool is to go on, with fewest to most operands; else the exit
// status: 0 once --help has printed usage on stdout, 2 once a usage error
// (an unknown option, a bad value, too few or too many operands) has been
// reported on stderr with the usage.
//
//   std::vector<std::string> operands;
//   if (const int status = ReadToolArguments(argc, argv, kUsage, {}, 1, 1, operands);
//       status >= 0) {
//       return status;
//   }
int ReadToolArguments(int argc, const char* const* argv, std::string_view usage,
                      std::vector<COptionSpec> options, std::size_t fewest, std::size_t most,
                      std::vector<std::string>& operands);

// An option's value that must be a whole number of 1 or more: "" with value
// set, else the usage message for the option, e.g. "not a count of 1 or more
// for FILES: 'x'".
std::string ReadCount(std::string_view text, std::string_view what, std::size_t& value);

// Reports message and the usage on stderr as ReadToolArguments does; returns 2.
int ToolUsageError(std::string_view usage, const std::string& message);
