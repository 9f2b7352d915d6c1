// Texts as a list shows them: every character visible, none able to hide or reorder the rest.
#pragma once

#include <string>
#include <string_view>

// A row's text is stored and used exactly as given; only what is painted
// differs. Characters that would break the row into lines, vanish, or steer
// the bidirectional order of their neighbours are replaced by visible
// stand-ins:
//
//   control characters U+0000..U+001F, U+007F  ->  their pictures U+2400..U+241F, U+2421
//                                                  (u"a\nb" shows as u"a\u240Ab")
//   C1 controls U+0080..U+009F, the line and
//   paragraph separators U+2028, U+2029, and
//   the bidirectional controls (ALM, LRM, RLM,
//   LRE..RLO, LRI..PDI)                        ->  their code, u"<U+202E>"
//   a lone surrogate (an undecodable byte)     ->  U+FFFD
//
// With its controls replaced, a text holding a right-to-left override shows
// in its stored order; right-to-left letters of its own still read as such.
std::u16string SafeDisplayText(std::u16string_view text);

// False when SafeDisplayText would return text unchanged, which is the
// common case and costs one pass.
bool NeedsSafeDisplay(std::u16string_view text);
