// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// The user's locale as an object of one's own, and the case fold it gives a character.
#pragma once

#include <cstdint>

// The user's default locale as an object of one's own, made from the
// environment (LC_ALL, LC_CTYPE, LANG on POSIX) without setting the
// process's: where the platform refuses it (say LANG names a locale that is
// not installed) it folds as the C locale does, A to Z alone. Each object is
// used from one thread at a time; any number may live at once.
//
//   CUserLocale locale;                 // LANG=tr_TR.UTF-8
//   locale.FoldCharacter(U'I')     == U'\u0131'   (dotless i)
//   locale.FoldCharacter(U'\U00010400') == U'\U00010428'   (any plane)
class CUserLocale {
public:
    CUserLocale();
    ~CUserLocale();
    CUserLocale(const CUserLocale&) = delete;
    CUserLocale& operator=(const CUserLocale&) = delete;

    // The lower-case form of a character (a code point, not a surrogate), as
    // the C library's case-insensitive wide comparison in this locale
    // compares it: towlower_l on POSIX; on Windows _towlower_l for the Basic
    // Multilingual Plane and, beyond it, where that function's 16 bits cannot
    // reach, the system's lower case of the pair (LCMapStringEx).
    std::uint32_t FoldCharacter(char32_t character) const;

private:
    void* m_pLocale = nullptr; // the platform's locale object; null: the C locale's rule
};
