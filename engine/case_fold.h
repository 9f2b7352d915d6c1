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

// The user's default locale as an object of one's own, made from the
// environment (LC_ALL, LC_CTYPE, LANG on POSIX) without setting the
// process's: where the platform refuses it (say LANG names a locale that is
// not installed) it is the C locale, which folds A to Z. Each object is used
// from one thread at a time; any number may live at once.
class CUserLocale {
public:
    CUserLocale();
    ~CUserLocale();
    CUserLocale(const CUserLocale&) = delete;
    CUserLocale& operator=(const CUserLocale&) = delete;

    // What FoldUnitByLocale gives once this locale is the process's.
    std::uint32_t FoldUnit(char16_t unit) const;

private:
    void* m_pLocale = nullptr; // the platform's locale object
};
