// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
#include <clocale>
#include <cwctype>
#include <locale.h>
#include <wctype.h>

#include "engine/case_fold.h"

bool SetUserLocale() {
    return std::setlocale(LC_ALL, "") != nullptr;
}

std::uint32_t FoldUnitByLocale(char16_t unit) {
    return static_cast<std::uint32_t>(std::towlower(static_cast<std::wint_t>(unit)));
}

CUserLocale::CUserLocale() {
    locale_t locale = ::newlocale(LC_ALL_MASK, "", static_cast<locale_t>(nullptr));
    if (locale == static_cast<locale_t>(nullptr)) {
        locale = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    }
    m_pLocale = locale;
}

CUserLocale::~CUserLocale() {
    if (m_pLocale != nullptr) {
        ::freelocale(static_cast<locale_t>(m_pLocale));
    }
}

std::uint32_t CUserLocale::FoldUnit(char16_t unit) const {
    if (m_pLocale == nullptr) {
        return unit >= u'A' && unit <= u'Z' ? unit + (u'a' - u'A') : unit;
    }
    return static_cast<std::uint32_t>(
        ::towlower_l(static_cast<wint_t>(unit), static_cast<locale_t>(m_pLocale)));
}
