// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
#include "cli/command_line.h"

namespace {

// The result points into the caller's table, so it lasts only as long as that vector is left
// unchanged. When two entries share a letter, the first wins.
const COptionSpec* FindShort(const std::vector<COptionSpec>& options, char name) {
    for (const COptionSpec& option : options) {
        if (option.shortName != '\0' && option.shortName == name) {
            return &option;
        }
    }
    return nullptr;
}

const COptionSpec* FindLong(const std::vector<COptionSpec>& options, std::string_view name) {
    for (const COptionSpec& option : options) {
        // "--=x" yields an empty name, which would otherwise match the first entry that has no
        // long name.
        if (!option.longName.empty() && option.longName == name) {
            return &option;
        }
    }
    return nullptr;
}

} // namespace

std::string ParseCommandLine(int argc, const char* const* argv,
                             const std::vector<COptionSpec>& options,
                             std::vector<std::string>& operands) {
    bool endOfOptions = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // The size test comes before arg[0] is read, so "" is never indexed, and it also makes a
        // lone "-" an operand.
        if (endOfOptions || arg.size() < 2 || arg[0] != '-') {
            operands.emplace_back(arg);
            continue;
        }
        if (arg == "--") {
            endOfOptions = true;
            continue;
        }
        // The value of an option that takes one: the text given with it,
        // else the next argument.
        const auto takeValue = [&](std::string_view shown, std::string_view attached,
                                   bool hasAttached, std::string_view& value) -> std::string {
            // Presence is passed apart from the text, so that "--name=" gives an empty value
            // instead of consuming the next argument.
            if (hasAttached) {
                value = attached;
                return "";
            }
            if (i + 1 >= argc) {
                return "missing value for " + std::string(shown);
            }
            // i is the outer loop's own index, captured by reference: advancing it keeps the value
            // from being read again as an option or operand. Even "--" is taken as a value here.
            value = argv[++i];
            return "";
        };
        if (arg.starts_with("--")) {
            const std::size_t equals = arg.find('=');
            // For "--name=TEXT" equals is 6, so four characters from position 2 give "name".
            // Without '=', equals is npos; npos - 2 is still far past the end, and substr cuts it
            // to the rest of the argument.
            const std::string_view name = arg.substr(2, equals - 2);
            const std::string_view shown = arg.substr(0, equals);
            const COptionSpec* option = FindLong(options, name);
            if (option == nullptr) {
                return "unknown option " + std::string(shown);
            }
            std::string_view value;
            if (option->takesValue) {
                const bool attached = equals != std::string_view::npos;
                if (std::string error =
                        takeValue(shown, attached ? arg.substr(equals + 1) : "", attached, value);
                    !error.empty()) {
                    return error;
                }
            } else if (equals != std::string_view::npos) {
                return std::string(shown) + " takes no value";
            }
            // Handlers run as the arguments are read, so what earlier options set stays set when a
            // later one returns an error.
            if (std::string error = option->apply(value); !error.empty()) {
                return error;
            }
            if (option->stops) {
                return "";
            }
            continue;
        }
        // A cluster of short options; one that takes a value ends it.
        for (std::size_t at = 1; at < arg.size(); ++at) {
            const std::string shown = std::string("-") + arg[at];
            const COptionSpec* option = FindShort(options, arg[at]);
            if (option == nullptr) {
                return "unknown option " + shown;
            }
            std::string_view value;
            if (option->takesValue) {
                // In "-rj8" the 'j' is at 2 and the size is 4, so "8" is attached; in "-rj"
                // nothing follows and the next argument is used. An '=' is not skipped here:
                // "-j=8" gives "=8".
                const bool attached = at + 1 < arg.size();
                if (std::string error = takeValue(shown, arg.substr(at + 1), attached, value);
                    !error.empty()) {
                    return error;
                }
                // The rest of the cluster was the value, so this ends the loop before its
                // characters are looked up as options.
                at = arg.size();
            }
            if (std::string error = option->apply(value); !error.empty()) {
                return error;
            }
            if (option->stops) {
                return "";
            }
        }
    }
    return "";
}
