// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// The process locale and the case fold it gives one UTF-16 unit, behind one small facade.
#pragma once

#include <cstdint>

// Sets every category of the process locale to the user's default. False when
// the platform refuses (say LANG names a locale that is not installed); the
// locale then stays as it was.
bool SetUserLocale();

// The form of unit that the C library's case-insensitive wide comparison
// compares under the process locale. Surrogates are never passed.
//
//   FoldUnitByLocale(u'A') == u'a' in every locale but the Turkic ones,
//   where it is U+0131 (dotless i) for u'I'.
std::uint32_t FoldUnitByLocale(char16_t unit);
