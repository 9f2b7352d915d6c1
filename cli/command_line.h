// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// zendrel-scan's command-line conventions, applied to a table of options, in standard C++ alone.
#pragma once

#include <charconv>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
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

// How the text of a number on the command line reads.
enum class NumberText {
    Valid,
    TooLarge, // digits alone, but more than the type holds
    NotANumber,
};

// The whole of text as a decimal number, by std::from_chars: digits only, no
// sign, no blanks, nothing after them. value is set only when Valid.
//
//   unsigned n = 0;
//   ParseNumber("12", n) == NumberText::Valid (n == 12)
//   ParseNumber("99999999999", n) == NumberText::TooLarge
//   ParseNumber("4x", n), ParseNumber("", n), ParseNumber("-1", n) == NumberText::NotANumber
template <typename Unsigned> NumberText ParseNumber(std::string_view text, Unsigned& value) {
    static_assert(std::is_unsigned_v<Unsigned>, "a count has no sign");
    Unsigned read = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), read);
    if (text.empty() || end != text.data() + text.size() ||
        (error != std::errc() && error != std::errc::result_out_of_range)) {
        return NumberText::NotANumber;
    }
    if (error == std::errc::result_out_of_range) {
        return NumberText::TooLarge;
    }
    value = read;
    return NumberText::Valid;
}
