// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
#include <clocale>
#include <cwctype>

#include "engine/case_fold.h"

bool SetUserLocale() {
    return std::setlocale(LC_ALL, "") != nullptr;
}

std::uint32_t FoldUnitByLocale(char16_t unit) {
    return static_cast<std::uint32_t>(std::towlower(static_cast<std::wint_t>(unit)));
}
