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

TestCase ParseTestCase(std::u16string_view line) {
    Position q1 = FindQuote(line, 0);
    Position q2 = FindQuote(line, q1 + 1);
    Position q3 = FindQuote(line, q2 + 1);
    Position q4 = FindQuote(line, q3 + 1);
    TestCase result;
    result.pattern = Mid(line, q1 + 1, q2 - q1 - 1);
    result.name = Mid(line, q3 + 1, q4 - q3 - 1);
    std::u16string_view tail = Mid(line, q4 + 1, static_cast<Position>(line.size()));
    result.expectMatch = Trim(tail) == u"true";
    return result;
}

TestOutcome EvaluateTestLine(std::u16string_view line) {
    if (IsTestComment(line)) {
        return TestOutcome::Comment;
    }
    TestCase test = ParseTestCase(line);
    bool matched = MatchWildcard(test.name.c_str(), test.pattern.c_str(), false);
    return matched == test.expectMatch ? TestOutcome::Passed : TestOutcome::Failed;
}
