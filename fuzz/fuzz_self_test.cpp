// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// The self-test's line rules (ParseTestCase, EvaluateTestLine) against a
// model of the quote positions written here, on lines held in buffers of
// their exact size so that a read past the end is caught.
//
// Input: one flag byte, then the line: either the bytes of a case file line,
// decoded as the self-test decodes its file, or bytes read through a small
// alphabet of pieces (quotes, blanks, "true", ...) so that lines with zero to
// six quotes and a meaningful tail are common.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/self_test.h"
#include "engine/utf.h"
#include "fuzz/reference.h"

namespace {

using namespace std::string_view_literals;

constexpr std::u16string_view kPieces[16] = {
    u"\""sv,   u"\""sv,    u"\""sv, u"a"sv,    u"*"sv,    u"?"sv,      u" "sv,  u"\t"sv,
    u"true"sv, u"false"sv, u"#"sv,  u"\xE9"sv, u"TRUE"sv, u" true "sv, u"\r"sv, u"\0"sv};

using Index = long long;

// The next quote at or after from, or -1; a negative from searches from 0.
Index FindQuote(std::u16string_view line, Index from) {
    if (from < 0)
        from = 0;
    for (auto i = static_cast<std::size_t>(from); i < line.size(); ++i) {
        if (line[i] == u'"')
            return static_cast<Index>(i);
    }
    return -1;
}

// Substring with the clamps of the case rules.
std::u16string_view Mid(std::u16string_view line, Index start, Index count) {
    const auto size = static_cast<Index>(line.size());
    if (start < 0)
        start = 0;
    if (count < 0)
        count = 0;
    if (start > size)
        return {};
    if (start + count > size)
        count = size - start;
    return line.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(count));
}

bool IsBlank(char16_t unit) {
    return unit == u' ' || unit == u'\t' || unit == u'\n' || unit == u'\v' || unit == u'\f' ||
           unit == u'\r';
}

std::u16string_view Trim(std::u16string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

struct ModelCase {
    std::u16string_view pattern;
    std::u16string_view name;
    bool expectMatch;
};

ModelCase ParseModel(std::u16string_view line) {
    const Index q1 = FindQuote(line, 0);
    const Index q2 = FindQuote(line, q1 + 1);
    const Index q3 = FindQuote(line, q2 + 1);
    const Index q4 = FindQuote(line, q3 + 1);
    const auto size = static_cast<Index>(line.size());
    return {Mid(line, q1 + 1, q2 - q1 - 1), Mid(line, q3 + 1, q4 - q3 - 1),
            Trim(Mid(line, q4 + 1, size)) == u"true"};
}

// The text as MatchWildcard sees it: up to its first NUL.
std::u16string_view UpToNul(std::u16string_view text) {
    return text.substr(0, text.find(u'\0'));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    std::u16string decoded;
    if ((data[0] & 1) != 0) {
        for (std::size_t i = 1; i < size; ++i)
            decoded.append(kPieces[data[i] % 16]);
    } else {
        decoded =
            Utf16FromTextBytes(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    }
    const auto buffer = std::make_unique<char16_t[]>(decoded.size());
    decoded.copy(buffer.get(), decoded.size());
    const std::u16string_view line(buffer.get(), decoded.size());

    const bool comment = line.empty() || line.front() == u'#';
    fuzzref::Expect(IsTestComment(line) == comment, "IsTestComment", line);
    const TestOutcome outcome = EvaluateTestLine(line);
    if (comment) {
        fuzzref::Expect(outcome == TestOutcome::Comment, "comment line not evaluated", line);
        return 0;
    }

    const ModelCase model = ParseModel(line);
    const TestCase parsed = ParseTestCase(line);
    fuzzref::Expect(parsed.pattern == model.pattern, "pattern", parsed.pattern, line);
    fuzzref::Expect(parsed.name == model.name, "name", parsed.name, line);
    fuzzref::Expect(parsed.expectMatch == model.expectMatch, "expectation", line);

    const bool matched =
        fuzzref::ReferenceMatch(UpToNul(model.name), UpToNul(model.pattern), false);
    const TestOutcome expected =
        matched == model.expectMatch ? TestOutcome::Passed : TestOutcome::Failed;
    fuzzref::Expect(outcome == expected, "EvaluateTestLine", line);
    return 0;
}
