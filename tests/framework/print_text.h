// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// Lets GoogleTest show a CString as its text in failure messages.
#pragma once

#include <ostream>

#include "app/framework/text.h"
#include "engine/utf.h"

// Found by argument-dependent lookup, so it must sit beside CString in the
// global namespace. Shown as UTF-8; a lone surrogate that stands for a byte
// shows as that byte.
inline void PrintTo(const CString& text, std::ostream* out) {
    *out << '"' << FsBytesFromUtf16(text.Std()) << '"';
}
