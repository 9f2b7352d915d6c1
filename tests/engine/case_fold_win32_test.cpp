// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// The Windows case fold against the C runtime's own case-insensitive comparison, which it
// stands for.
#include <cwchar>
#include <cwctype>
#include <gtest/gtest.h>
#include <locale.h>

#include "engine/case_fold.h"

namespace {

// For every unit but the surrogates, and its upper- and lower-case forms:
// two units fold alike exactly when _wcsicmp finds them equal, in the "C"
// locale and in the user's.
TEST(CaseFoldWin32, AgreesWithTheRuntimesComparison) {
    for (const bool user : {false, true}) {
        SCOPED_TRACE(user ? "the user's locale" : "the C locale");
        if (user) {
            ASSERT_TRUE(SetUserLocale());
        } else {
            ASSERT_NE(::_wsetlocale(LC_ALL, L"C"), nullptr);
        }
        int mismatches = 0;
        for (unsigned unit = 1; unit < 0x10000; ++unit) {
            if (unit >= 0xD800 && unit <= 0xDFFF) {
                continue;
            }
            const auto u = static_cast<wchar_t>(unit);
            for (const std::wint_t other : {std::towupper(u), std::towlower(u)}) {
                const auto v = static_cast<wchar_t>(other);
                const wchar_t left[] = {u, L'\0'};
                const wchar_t right[] = {v, L'\0'};
                const bool equal = ::_wcsicmp(left, right) == 0;
                const bool folded = FoldUnitByLocale(static_cast<char16_t>(u)) ==
                                    FoldUnitByLocale(static_cast<char16_t>(v));
                if (equal != folded && ++mismatches <= 5) {
                    ADD_FAILURE() << std::hex << "U+" << unit << " and U+" << other
                                  << (equal ? ": equal to _wcsicmp, folded apart"
                                            : ": apart to _wcsicmp, folded alike");
                }
            }
        }
        EXPECT_EQ(mismatches, 0);
    }
    ::_wsetlocale(LC_ALL, L"C");
}

} // namespace
