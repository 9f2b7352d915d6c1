// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// MatchWildcard against the dynamic-programming model and, where both apply,
// against fnmatch; and it allocates nothing while it matches.
//
// Input: one flag byte, then the name and the pattern. The flags choose case
// folding and how the rest is read: as raw UTF-16 units (name, unit 0,
// pattern), or byte by byte through a small alphabet (name, byte 0, pattern)
// that makes stars, question marks, case pairs and surrogates common.
#include <algorithm>
#include <clocale>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fnmatch.h>
#include <iterator>
#include <sanitizer/allocator_interface.h>
#include <string>

#include "engine/wildcard.h"
#include "fuzz/reference.h"

namespace {

constexpr std::uint8_t kIgnoreCase = 1;
constexpr std::uint8_t kAlphabet = 2;
constexpr std::uint8_t kAscii = 4;

// Letters with case pairs (Latin-1, Greek with its final sigma), a sharp s
// that has no one-unit upper case, the two halves of a surrogate pair without
// case, and the halves of a capital beyond the BMP and of its small letter
// (U+10400, U+10428).
constexpr char16_t kWideAlphabet[] = {
    u'a',   u'b',   u'A',    u'B',     u'*',     u'?',     u'.',   u'*',   u'\xE9', u'\xC9',
    0xD83D, 0xDE00, u'\xDF', u'\x3A3', u'\x3C3', u'\x3C2', 0xD801, 0xDC00, 0xDC28,  0xD801};
// Printable ASCII only, without '[', ']' and '\', so fnmatch applies.
constexpr char16_t kAsciiAlphabet[] = {u'a', u'b', u'A', u'B', u'*', u'?', u'.', u'*',
                                       u'/', u'-', u' ', u'z', u'Z', u'~', u'?', u'a'};

bool FnmatchApplies(const std::u16string& name, const std::u16string& pattern) {
    // glibc's fnmatch backtracks recursively: keep it to small cases.
    if (name.size() > 40 || pattern.size() > 40 ||
        std::count(pattern.begin(), pattern.end(), u'*') > 4)
        return false;
    const auto plain = [](const std::u16string& text) {
        return std::all_of(text.begin(), text.end(), [](char16_t unit) {
            return unit >= 0x20 && unit < 0x7F && unit != u'[' && unit != u']' && unit != u'\\';
        });
    };
    return plain(name) && plain(pattern);
}

std::string Narrow(const std::u16string& text) {
    return {text.begin(), text.end()};
}

// The matcher promises to allocate nothing: the sanitizer's allocator
// counts what is handed out while it runs.
bool g_bCounting = false;
int g_nAllocations = 0;

void OnAllocate(const volatile void*, std::size_t) {
    if (g_bCounting)
        ++g_nAllocations;
}

void OnFree(const volatile void*) {}

// The fold the walk uses, made from the environment, against the model's
// towlower under the process locale: the same locale, reached two ways.
const CCaseFold* g_pFold = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::setlocale(LC_ALL, "C.UTF-8");
    setenv("LC_ALL", "C.UTF-8", 1);
    static const CCaseFold fold;
    g_pFold = &fold;
    __sanitizer_install_malloc_and_free_hooks(OnAllocate, OnFree);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::uint8_t flags = data[0];
    const bool ignoreCase = (flags & kIgnoreCase) != 0;
    std::u16string name;
    std::u16string pattern;
    if ((flags & (kAlphabet | kAscii)) != 0) {
        const bool ascii = (flags & kAscii) != 0;
        const char16_t* alphabet = ascii ? kAsciiAlphabet : kWideAlphabet;
        const std::size_t letters = ascii ? std::size(kAsciiAlphabet) : std::size(kWideAlphabet);
        std::u16string* target = &name;
        for (std::size_t i = 1; i < size; ++i) {
            if (data[i] == 0 && target == &name)
                target = &pattern;
            else if (data[i] != 0)
                target->push_back(alphabet[data[i] % letters]);
        }
    } else {
        const std::u16string units = fuzzref::UnitsFromBytes(data + 1, size - 1);
        const std::size_t split = std::min(units.find(u'\0'), units.size());
        name = units.substr(0, split);
        if (split < units.size())
            pattern = units.substr(split + 1, units.find(u'\0', split + 1) - (split + 1));
    }

    g_nAllocations = 0;
    g_bCounting = true;
    const bool actual =
        MatchWildcard(name.c_str(), pattern.c_str(), ignoreCase ? g_pFold : nullptr);
    g_bCounting = false;
    fuzzref::Expect(g_nAllocations == 0, "MatchWildcard allocates nothing", name, pattern);
    fuzzref::Expect(actual == fuzzref::ReferenceMatch(name, pattern, ignoreCase),
                    ignoreCase ? "MatchWildcard (ignoring case) vs model"
                               : "MatchWildcard vs model",
                    name, pattern);
    if (FnmatchApplies(name, pattern)) {
        const int fnFlags = FNM_NOESCAPE | (ignoreCase ? FNM_CASEFOLD : 0);
        const bool expected = fnmatch(Narrow(pattern).c_str(), Narrow(name).c_str(), fnFlags) == 0;
        fuzzref::Expect(actual == expected, "MatchWildcard vs fnmatch", name, pattern);
    }
    return 0;
}
