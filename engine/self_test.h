// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// The compare self-test's rules for one line of its case file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// A case line gives a pattern, a name and an expectation by the positions of
// its first four double quotes:  "pattern" "name" true
//
// Each quote is searched from one past the previous one; a search that finds
// none gives -1, so the next search starts again at 0. The pattern runs from
// q1 + 1 for q2 - q1 - 1 units, the name from q3 + 1 for q4 - q3 - 1, and
// the tail is the rest from q4 + 1, trimmed of white space at both ends.
// Substrings clamp to the line: a negative start counts as 0, a negative
// length as 0, a start past the end gives "". A match is expected exactly
// when the tail is "true", in lower case.
//
//   true                 -> pattern "", name "", expects a match
//   x "abc" true         -> pattern "abc", name "x ", tail "abc\" true", no match expected
struct TestCase {
    std::u16string pattern;
    std::u16string name;
    bool expectMatch = false;
};

// Empty lines and lines whose first character is '#' are shown but not
// evaluated. A line of blanks is not empty.
bool IsTestComment(std::u16string_view line);

TestCase ParseTestCase(std::u16string_view line);

enum class TestOutcome { Comment, Passed, Failed };

// The outcome of one line: Comment, or whether the case-sensitive match of
// the case's name against its pattern agrees with its expectation.
TestOutcome EvaluateTestLine(std::u16string_view line);
// The same without copying the pattern or the name, for lines of any size:
// their ends are marked in line itself while they are matched, and the line
// is as it was when this returns.
TestOutcome EvaluateTestLineInPlace(std::u16string& line);

// The totals of a run, in 64 bits, so that no file's number of cases wraps.
struct TestTotals {
    std::uint64_t passed = 0;
    std::uint64_t failed = 0;
    // Counts a Passed or Failed outcome; a Comment counts for neither.
    void Add(TestOutcome outcome);
};
