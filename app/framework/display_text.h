// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// Texts as a list shows them: every character visible, none able to hide or reorder the rest.
#pragma once

#include <string>
#include <string_view>

// A row's text is stored and used exactly as given; only what is painted
// differs. Characters that would break the row into lines, vanish, or steer
// the bidirectional order of their neighbours show as a visible stand-in in
// angle brackets, drawn with the letters every font has:
//
//   control characters U+0000..U+001F, U+007F   their ASCII names: u"a\nb" shows as u"a<LF>b"
//   bidirectional controls (U+061C, U+200E,
//   U+200F, U+202A..U+202E, U+2066..U+2069)     their names: u"<RLO>", u"<PDI>"
//   C1 controls U+0080..U+009F, the line and
//   paragraph separators U+2028, U+2029          their code: u"<U+0085>"
//   a lone surrogate (an undecodable byte)       U+FFFD
//
// With its controls replaced, a text holding a right-to-left override shows
// in its stored order; right-to-left letters of its own still read as such.
std::u16string SafeDisplayText(std::u16string_view text);

// False when SafeDisplayText would return text unchanged, which is the
// common case and costs one pass.
bool NeedsSafeDisplay(std::u16string_view text);
