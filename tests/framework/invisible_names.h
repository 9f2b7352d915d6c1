// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// Names that hold invisible characters, with the stand-ins each list shows for them.
#pragma once

#include <string>
#include <vector>

// Each name beside its look-alike without the invisible character would
// show as the same row if the character passed unmarked.
struct InvisibleName {
    const char* label;
    std::u16string text;
    std::u16string shown;
};

inline const std::vector<InvisibleName>& InvisibleNames() {
    static const std::vector<InvisibleName> s_names = {
        {"zero width space", u"zero\u200Bwidth.txt", u"zero<ZWSP>width.txt"},
        {"non-joiner and joiner", u"a\u200Cb\u200Dc", u"a<ZWNJ>b<ZWJ>c"},
        {"byte order mark", u"bom\uFEFFname.txt", u"bom<BOM>name.txt"},
        {"word joiner and grapheme joiner", u"w\u2060j\u034Fg", u"w<WJ>j<CGJ>g"},
        {"soft hyphen", u"soft\u00ADhyphen", u"soft<SHY>hyphen"},
        {"invisible operators", u"f\u2061x\u2062y\u2063z\u2064",
         u"f<U+2061>x<U+2062>y<U+2063>z<U+2064>"},
        {"variation selectors of both planes", u"\u2764\uFE0F\u6F22\U000E0100",
         u"\u2764<U+FE0F>\u6F22<U+E0100>"},
        {"Mongolian free variation selector", u"\u1820\u180B", u"\u1820<U+180B>"},
        {"tag characters", u"flag\U0001F3F4\U000E0067\U000E0062\U000E007F",
         u"flag\U0001F3F4<U+E0067><U+E0062><U+E007F>"},
        {"language tag", u"\U000E0001\U000E0065n", u"<U+E0001><U+E0065>n"},
    };
    return s_names;
}
