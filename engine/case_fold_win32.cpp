// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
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
