// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// The Windows case fold against the C runtime's own case-insensitive comparison, which it
// stands for, and beyond the 16 bits that comparison sees.
#include <cwchar>
#include <cwctype>
#include <gtest/gtest.h>
#include <locale.h>

#include "engine/case_fold.h"

namespace {

// For every unit but the surrogates, and its upper- and lower-case forms:
// two units fold alike exactly when _wcsicmp_l finds them equal in the
// user's locale.
TEST(CaseFoldWin32, AgreesWithTheRuntimesComparison) {
    const CUserLocale fold;
    _locale_t user = ::_create_locale(LC_ALL, "");
    ASSERT_NE(user, nullptr);
    int mismatches = 0;
    for (unsigned unit = 1; unit < 0x10000; ++unit) {
        if (unit >= 0xD800 && unit <= 0xDFFF) {
            continue;
        }
        const auto u = static_cast<wchar_t>(unit);
        for (const std::wint_t other : {::_towupper_l(u, user), ::_towlower_l(u, user)}) {
            const auto v = static_cast<wchar_t>(other);
            const wchar_t left[] = {u, L'\0'};
            const wchar_t right[] = {v, L'\0'};
            const bool equal = ::_wcsicmp_l(left, right, user) == 0;
            const bool folded = fold.FoldCharacter(u) == fold.FoldCharacter(v);
            if (equal != folded && ++mismatches <= 5) {
                ADD_FAILURE() << std::hex << "U+" << unit << " and U+" << other
                              << (equal ? ": equal to _wcsicmp_l, folded apart"
                                        : ": apart to _wcsicmp_l, folded alike");
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
    ::_free_locale(user);
}

// Beyond the BMP the system lowers the pair as one character.
TEST(CaseFoldWin32, FoldsCharactersBeyondTheBasicPlane) {
    const CUserLocale fold;
    struct Row {
        const char* label;
        char32_t character;
        char32_t folded;
    };
    const Row rows[] = {
        {"Deseret capital", 0x10400, 0x10428},      {"Deseret small", 0x10428, 0x10428},
        {"Adlam capital", 0x1E900, 0x1E922},        {"no case", 0x1F600, 0x1F600},
        {"the last character", 0x10FFFF, 0x10FFFF},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(fold.FoldCharacter(row.character), row.folded) << row.label;
    }
}

} // namespace
