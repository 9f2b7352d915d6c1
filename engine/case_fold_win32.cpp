// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// ctype.h first: it declares the _l functions, which wctype.h, included
// first, would keep it from declaring.
#include <ctype.h>
#include <cwctype>
#include <locale.h>
#include <wchar.h>

#include "engine/case_fold.h"

bool SetUserLocale() {
    return ::_wsetlocale(LC_ALL, L"") != nullptr;
}

// _wcsicmp compares the lower-case forms that towlower gives under the
// process locale.
std::uint32_t FoldUnitByLocale(char16_t unit) {
    return static_cast<std::uint32_t>(std::towlower(static_cast<std::wint_t>(unit)));
}

CUserLocale::CUserLocale() {
    _locale_t locale = ::_create_locale(LC_ALL, "");
    if (locale == nullptr) {
        locale = ::_create_locale(LC_ALL, "C");
    }
    m_pLocale = locale;
}

CUserLocale::~CUserLocale() {
    if (m_pLocale != nullptr) {
        ::_free_locale(static_cast<_locale_t>(m_pLocale));
    }
}

// _wcsicmp_l compares the lower-case forms that _towlower_l gives.
std::uint32_t CUserLocale::FoldUnit(char16_t unit) const {
    if (m_pLocale == nullptr) {
        return unit >= u'A' && unit <= u'Z' ? unit + (u'a' - u'A') : unit;
    }
    return static_cast<std::uint32_t>(
        ::_towlower_l(static_cast<wint_t>(unit), static_cast<_locale_t>(m_pLocale)));
}
