// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// SplitPatterns: its tokens, joined with ';', give back the text without its
// empty runs; no token is empty or holds a ';'; what the list held before is
// kept. MatchAny over the tokens agrees with trying each token in turn.
//
// Input: one flag byte, then the text, either as raw UTF-16 units or byte by
// byte through a small alphabet heavy in separators.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/string_list.h"
#include "engine/wildcard.h"
#include "fuzz/reference.h"

namespace {

constexpr char16_t kAlphabet[8] = {u';', u'a', u';', u' ', u'*', u'\0', 0xDC80, u'\xE9'};
constexpr std::u16string_view kKept = u"kept;as it was";

// The text with leading, trailing and repeated separators dropped.
std::u16string WithoutEmptyRuns(std::u16string_view text) {
    std::u16string out;
    bool pendingSeparator = false;
    for (const char16_t unit : text) {
        if (unit == u';') {
            pendingSeparator = !out.empty();
            continue;
        }
        if (pendingSeparator)
            out.push_back(u';');
        pendingSeparator = false;
        out.push_back(unit);
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    std::u16string text;
    if ((data[0] & 1) != 0) {
        for (std::size_t i = 1; i < size; ++i)
            text.push_back(kAlphabet[data[i] % 8]);
    } else {
        text = fuzzref::UnitsFromBytes(data + 1, size - 1);
    }

    StringList list;
    list.Append(kKept);
    SplitPatterns(list, text);
    fuzzref::Expect(list.Count() >= 1 && list.At(0) == kKept, "earlier entry kept", list.At(0));

    std::u16string joined;
    for (std::size_t i = 1; i < list.Count(); ++i) {
        const std::u16string_view token = list.At(i);
        fuzzref::Expect(!token.empty(), "token not empty", text);
        fuzzref::Expect(token.find(u';') == std::u16string_view::npos, "token without ';'", token);
        fuzzref::Expect(token.data()[token.size()] == u'\0', "token NUL-terminated", token);
        if (i > 1)
            joined.push_back(u';');
        joined.append(token);
    }
    fuzzref::Expect(joined == WithoutEmptyRuns(text), "tokens joined with ';'", joined, text);

    // MatchAny on the tokens, with the text itself as the name. A name or a
    // token holding a NUL reaches MatchWildcard cut at it. The model is
    // quadratic, so long texts are left to the splitting checks above.
    if (text.size() > 256)
        return 0;
    StringList tokens;
    SplitPatterns(tokens, text);
    const std::u16string_view name(text.c_str());
    bool expected = false;
    for (const std::u16string_view token : tokens)
        expected =
            expected || fuzzref::ReferenceMatch(name, std::u16string_view(token.data()), false);
    fuzzref::Expect(MatchAny(tokens, text, nullptr) == expected, "MatchAny vs model", text);
    return 0;
}
