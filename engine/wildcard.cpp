#include "engine/wildcard.h"

#include <cwctype>

namespace {

bool IsSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDFFF;
}

// The case fold of one code unit under the process locale. A surrogate is
// half of a character, so it has no case of its own and stays as it is.
std::wint_t Fold(char16_t unit) {
    if (IsSurrogate(unit)) {
        return unit;
    }
    return std::towlower(static_cast<std::wint_t>(unit));
}

bool SameUnit(char16_t nameUnit, char16_t patternUnit, bool ignoreCase) {
    if (nameUnit == patternUnit) {
        return true;
    }
    return ignoreCase && Fold(nameUnit) == Fold(patternUnit);
}

} // namespace

bool MatchWildcard(const char16_t* name, const char16_t* pattern, bool ignoreCase) {
    const char16_t* n = name;
    const char16_t* p = pattern;
    const char16_t* starP = nullptr;
    const char16_t* starN = nullptr;

    while (*n != u'\0') {
        if (*p == u'*') {
            ++p;
            if (*p == u'\0') {
                return true;
            }
            starP = p;
            starN = n + 1;
        } else if (*p == u'?') {
            ++n;
            ++p;
        } else if (*p != u'\0' && SameUnit(*n, *p, ignoreCase)) {
            ++n;
            ++p;
        } else {
            if (starP == nullptr) {
                return false;
            }
            // Let the last asterisk absorb one more character and retry.
            n = starN;
            p = starP;
            ++starN;
        }
    }
    while (*p == u'*') {
        ++p;
    }
    return *p == u'\0';
}

bool MatchAny(const StringList& patterns, const std::u16string& name, bool ignoreCase) {
    for (std::u16string_view pattern : patterns) {
        if (MatchWildcard(name.c_str(), pattern.data(), ignoreCase)) {
            return true;
        }
    }
    return false;
}

void SplitPatterns(StringList& out, std::u16string_view text) {
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(u';', start);
        if (end == std::u16string_view::npos) {
            end = text.size();
        }
        if (end > start) {
            out.Append(text.substr(start, end - start));
        }
        start = end + 1;
    }
}
