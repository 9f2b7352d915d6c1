// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// The characters that steer a display rather than show, and text with them escaped for a terminal.
#pragma once

#include <string>
#include <string_view>

// What a character does when a terminal or a list is given it as it is:
//
//   ControlKind::Ascii      U+0000..U+001F, U+007F: moves the cursor, ends the
//                           line, starts an escape sequence (ESC)
//   ControlKind::C1         U+0080..U+009F: the same in their 8-bit form
//                           (U+009B is CSI, a whole escape sequence's start)
//   ControlKind::Bidi       U+061C, U+200E, U+200F, U+202A..U+202E,
//                           U+2066..U+2069: reorders the text around it
//   ControlKind::Separator  U+2028, U+2029: breaks the line
//   ControlKind::None       everything else
enum class ControlKind { None, Ascii, C1, Bidi, Separator };
ControlKind ControlKindOf(char32_t character);

// The short name of a bidirectional control, "RLO" for U+202E; null for any
// other character.
const char* BidiControlName(char32_t character);

// Appends text as the file system's bytes (engine/utf.h), but with every
// control above and every unit that is not text written as a plain escape,
// so that what a terminal shows is the text, on one line, in its order:
//
//   a newline, a tab                    \n, \t
//   another ASCII control, DEL          \x1B, \x7F
//   a C1, bidi or line-breaking control \u009B, \u202E, \u2028
//   a byte that is not UTF-8 (POSIX)    \x9B
//   a lone surrogate (Windows)          \uDC80
//
// Everything else, a backslash included, is its own bytes:
//   AppendEscapedText(out, u"a\u202Eb\nc") appends "a\\u202Eb\\nc"
void AppendEscapedText(std::string& out, std::u16string_view text);

// False when AppendEscapedText would append text's own bytes, the common
// case, in one pass.
bool NeedsEscapes(std::u16string_view text);
