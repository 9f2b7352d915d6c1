// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
#include "engine/self_test.h"

#include "engine/wildcard.h"

namespace {

using Position = long;

Position FindQuote(std::u16string_view line, Position from) {
    if (from < 0) {
        from = 0;
    }
    std::size_t found = line.find(u'"', static_cast<std::size_t>(from));
    return found == std::u16string_view::npos ? -1 : static_cast<Position>(found);
}

// The part of line from start for length units, clamped to the line.
std::u16string_view Mid(std::u16string_view line, Position start, Position length) {
    if (start < 0) {
        start = 0;
    }
    if (length < 0) {
        length = 0;
    }
    auto from = static_cast<std::size_t>(start);
    if (from >= line.size()) {
        return {};
    }
    return line.substr(from, static_cast<std::size_t>(length));
}

bool IsBlank(char16_t unit) {
    return unit == u' ' || unit == u'\t' || unit == u'\n' || unit == u'\v' || unit == u'\f' ||
           unit == u'\r';
}

std::u16string_view Trim(std::u16string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

} // namespace

bool IsTestComment(std::u16string_view line) {
    return line.empty() || line.front() == u'#';
}

namespace {

// The parts of a case line, as views into it.
struct CaseParts {
    std::u16string_view pattern;
    std::u16string_view name;
    bool expectMatch = false;
};

CaseParts SplitTestCase(std::u16string_view line) {
    Position q1 = FindQuote(line, 0);
    Position q2 = FindQuote(line, q1 + 1);
    Position q3 = FindQuote(line, q2 + 1);
    Position q4 = FindQuote(line, q3 + 1);
    CaseParts parts;
    parts.pattern = Mid(line, q1 + 1, q2 - q1 - 1);
    parts.name = Mid(line, q3 + 1, q4 - q3 - 1);
    std::u16string_view tail = Mid(line, q4 + 1, static_cast<Position>(line.size()));
    parts.expectMatch = Trim(tail) == u"true";
    return parts;
}

} // namespace

TestCase ParseTestCase(std::u16string_view line) {
    const CaseParts parts = SplitTestCase(line);
    return {std::u16string(parts.pattern), std::u16string(parts.name), parts.expectMatch};
}

TestOutcome EvaluateTestLine(std::u16string_view line) {
    if (IsTestComment(line)) {
        return TestOutcome::Comment;
    }
    std::u16string copy(line);
    return EvaluateTestLineInPlace(copy);
}

TestOutcome EvaluateTestLineInPlace(std::u16string& line) {
    if (IsTestComment(line)) {
        return TestOutcome::Comment;
    }
    const CaseParts parts = SplitTestCase(line);
    // The pattern ends at its closing quote (or the line's end) and the name
    // at its own. Neither end lies inside the other part: with all four
    // quotes the parts are in order and apart; with only two, the name is
    // what stands before the pattern's opening quote; with fewer, a part is
    // empty. So a NUL at each end cuts nothing off the other.
    const auto endOf = [&line](std::u16string_view part) {
        return part.empty() ? line.size()
                            : static_cast<std::size_t>(part.data() - line.data()) + part.size();
    };
    const std::size_t patternEnd = endOf(parts.pattern);
    const std::size_t nameEnd = endOf(parts.name);
    const char16_t atPattern = line[patternEnd];
    const char16_t atName = line[nameEnd];
    const char16_t* pattern = parts.pattern.empty() ? u"" : parts.pattern.data();
    const char16_t* name = parts.name.empty() ? u"" : parts.name.data();
    line[patternEnd] = u'\0';
    line[nameEnd] = u'\0';
    const bool matched = MatchWildcard(name, pattern, nullptr);
    line[nameEnd] = atName;
    line[patternEnd] = atPattern;
    return matched == parts.expectMatch ? TestOutcome::Passed : TestOutcome::Failed;
}

void TestTotals::Add(TestOutcome outcome) {
    if (outcome == TestOutcome::Passed) {
        ++passed;
    } else if (outcome == TestOutcome::Failed) {
        ++failed;
    }
}
