// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
#include <cwctype>
#include <locale.h>
#include <wctype.h>

#include "engine/case_fold.h"

CUserLocale::CUserLocale() {
    m_pLocale = ::newlocale(LC_ALL_MASK, "", static_cast<locale_t>(nullptr));
}

CUserLocale::~CUserLocale() {
    if (m_pLocale != nullptr) {
        ::freelocale(static_cast<locale_t>(m_pLocale));
    }
}

// wint_t holds any code point here, so one call folds every plane.
std::uint32_t CUserLocale::FoldCharacter(char32_t character) const {
    if (m_pLocale == nullptr) {
        return character >= U'A' && character <= U'Z' ? character + (U'a' - U'A') : character;
    }
    return static_cast<std::uint32_t>(
        ::towlower_l(static_cast<wint_t>(character), static_cast<locale_t>(m_pLocale)));
}
