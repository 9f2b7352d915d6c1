// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
#include "bench/tool_args.h"

#include <cstdio>

namespace {

// The tool's name, from the usage's first line.
std::string_view ToolName(std::string_view usage) {
    constexpr std::string_view kPrefix = "usage: ";
    if (usage.starts_with(kPrefix)) {
        usage.remove_prefix(kPrefix.size());
    }
    // "usage: TOOL ARGS" gives "TOOL"; with no space left, find returns npos and substr keeps the
    // whole rest.
    return usage.substr(0, usage.find(' '));
}

} // namespace

int ToolUsageError(std::string_view usage, const std::string& message) {
    const std::string_view tool = ToolName(usage);
    // A string_view need not end in a null, so the precisions bound both reads. No newline follows
    // usage, so it has to bring its own.
    std::fprintf(stderr, "%.*s: %s\n%.*s", static_cast<int>(tool.size()), tool.data(),
                 message.c_str(), static_cast<int>(usage.size()), usage.data());
    return 2;
}

int ReadToolArguments(int argc, const char* const* argv, std::string_view usage,
                      std::vector<COptionSpec> options, std::size_t fewest, std::size_t most,
                      std::vector<std::string>& operands) {
    bool help = false;
    // The callback holds a reference to the local help, which is fine as options is this call's
    // own copy.
    options.push_back({'h', "help", false,
                       [&help](std::string_view) {
                           help = true;
                           return std::string();
                       },
                       true});
    if (const std::string error = ParseCommandLine(argc, argv, options, operands); !error.empty()) {
        return ToolUsageError(usage, error);
    }
    // Tested before the operand counts, so --help alone works even when fewest is 1.
    if (help) {
        std::fwrite(usage.data(), 1, usage.size(), stdout);
        return 0;
    }
    if (operands.size() < fewest) {
        return ToolUsageError(usage, "too few arguments");
    }
    if (operands.size() > most) {
        // The first operand too many: with most 1 and operands a and b, this names b.
        return ToolUsageError(usage, "unexpected argument: " + operands[most]);
    }
    return -1;
}

std::string ReadCount(std::string_view text, std::string_view what, std::size_t& value) {
    // Parsed into a local, so value keeps its old content when the text is refused, "0" included.
    std::size_t read = 0;
    if (ParseNumber(text, read) != NumberText::Valid || read == 0) {
        return "not a count of 1 or more for " + std::string(what) + ": '" + std::string(text) +
               "'";
    }
    value = read;
    return "";
}
