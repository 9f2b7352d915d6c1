#include "app/framework/display_text.h"

namespace {

enum class Shown { AsIs, Picture, Code, Replacement };

bool IsHigh(char16_t c) {
    return c >= 0xD800 && c < 0xDC00;
}
bool IsLow(char16_t c) {
    return c >= 0xDC00 && c < 0xE000;
}

bool IsBidiControl(char16_t c) {
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

// How the unit at i shows; a surrogate pair shows as it is.
Shown Classify(std::u16string_view text, std::size_t i) {
    const char16_t c = text[i];
    if (c < 0x20 || c == 0x7F) {
        return Shown::Picture;
    }
    if (c < 0x80) {
        return Shown::AsIs;
    }
    if (c <= 0x9F || c == 0x2028 || c == 0x2029 || IsBidiControl(c)) {
        return Shown::Code;
    }
    if (IsHigh(c)) {
        return i + 1 < text.size() && IsLow(text[i + 1]) ? Shown::AsIs : Shown::Replacement;
    }
    if (IsLow(c)) {
        return i > 0 && IsHigh(text[i - 1]) ? Shown::AsIs : Shown::Replacement;
    }
    return Shown::AsIs;
}

} // namespace

bool NeedsSafeDisplay(std::u16string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (Classify(text, i) != Shown::AsIs) {
            return true;
        }
    }
    return false;
}

std::u16string SafeDisplayText(std::u16string_view text) {
    static constexpr char16_t kHex[] = u"0123456789ABCDEF";
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        switch (Classify(text, i)) {
        case Shown::AsIs:
            out += c;
            break;
        case Shown::Picture:
            out += c == 0x7F ? char16_t{0x2421} : static_cast<char16_t>(0x2400 + c);
            break;
        case Shown::Code:
            out += u"<U+";
            for (int shift = 12; shift >= 0; shift -= 4) {
                out += kHex[(c >> shift) & 0xF];
            }
            out += u'>';
            break;
        case Shown::Replacement:
            out += char16_t{0xFFFD};
            break;
        }
    }
    return out;
}
