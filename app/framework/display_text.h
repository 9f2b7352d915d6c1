// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// Texts as a list shows them: every character visible, none able to hide or reorder the rest.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class CListRows;

// The most UTF-16 units of a text that a row or its tip shows; a longer
// text shows its first units and an ellipsis, so a row of 50 MB costs what
// a short one does to paint.
inline constexpr std::size_t kMaxShownUnits = 4096;

// A row's text is stored and used exactly as given; only what is painted
// differs. Characters that would break the row into lines, vanish, or steer
// the bidirectional order of their neighbours show as a visible stand-in in
// angle brackets, drawn with the letters every font has, so that no two
// different names look alike:
//
//   control characters U+0000..U+001F, U+007F   their ASCII names: u"a\nb" shows as u"a<LF>b"
//   bidirectional controls (U+061C, U+200E,
//   U+200F, U+202A..U+202E, U+2066..U+2069)     their names: u"<RLO>", u"<PDI>"
//   the invisible format characters: zero width
//   space, (non-)joiners, word joiner, byte
//   order mark, soft hyphen, combining grapheme
//   joiner                                      their names: u"<ZWSP>", u"<BOM>", u"<SHY>"
//   C1 controls U+0080..U+009F, the line and
//   paragraph separators, the invisible
//   operators U+2061..U+2064, the variation
//   selectors and the tag characters            their code: u"<U+0085>", u"<U+FE0F>",
//                                               u"<U+E0041>" (a surrogate pair in the text)
//   a lone surrogate (an undecodable byte)      U+FFFD
//
// With its controls replaced, a text holding a right-to-left override shows
// in its stored order; right-to-left letters of its own still read as such.
// A text longer than kMaxShownUnits is cut there (never inside a surrogate
// pair) and ends in U+2026.
std::u16string SafeDisplayText(std::u16string_view text);

// False when SafeDisplayText would return text unchanged, which is the
// common case and costs one pass.
bool NeedsSafeDisplay(std::u16string_view text);

// A cell of rows as the list and its tip show it: SafeDisplayText of its
// text, reading no more of a huge row than is shown.
std::u16string ShownCellText(const CListRows& rows, int nRow, int nCol);
