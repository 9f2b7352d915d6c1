// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// ctype.h first: it declares the _l functions, which wctype.h, included
// first, would keep it from declaring.
#include <ctype.h>
#include <cwctype>
#include <locale.h>
#include <wchar.h>
#include <windows.h>

#include "engine/case_fold.h"

CUserLocale::CUserLocale() {
    m_pLocale = ::_create_locale(LC_ALL, "");
}

CUserLocale::~CUserLocale() {
    if (m_pLocale != nullptr) {
        ::_free_locale(static_cast<_locale_t>(m_pLocale));
    }
}

// _wcsicmp_l compares the lower-case forms that _towlower_l gives, one
// 16-bit unit at a time. A character beyond that plane is a surrogate pair,
// which the runtime leaves as it is; the system lowers the pair as one
// character by the user's locale.
std::uint32_t CUserLocale::FoldCharacter(char32_t character) const {
    if (m_pLocale == nullptr) {
        return character >= U'A' && character <= U'Z' ? character + (U'a' - U'A') : character;
    }
    if (character > 0xFFFF) {
        const char32_t offset = character - 0x10000;
        const wchar_t pair[2] = {static_cast<wchar_t>(0xD800 + (offset >> 10)),
                                 static_cast<wchar_t>(0xDC00 + (offset & 0x3FF))};
        wchar_t lower[2] = {};
        if (::LCMapStringEx(LOCALE_NAME_USER_DEFAULT, LCMAP_LOWERCASE, pair, 2, lower, 2, nullptr,
                            nullptr, 0) != 2 ||
            !IS_HIGH_SURROGATE(lower[0]) || !IS_LOW_SURROGATE(lower[1])) {
            return character;
        }
        return 0x10000 + ((static_cast<char32_t>(lower[0]) - 0xD800) << 10) +
               (static_cast<char32_t>(lower[1]) - 0xDC00);
    }
    return static_cast<std::uint32_t>(
        ::_towlower_l(static_cast<wint_t>(character), static_cast<_locale_t>(m_pLocale)));
}
