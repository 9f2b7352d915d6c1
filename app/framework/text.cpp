// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
#include "app/framework/text.h"

#include <algorithm>
#include <cwctype>

namespace {

// Clamps a position or a count given as int to 0..limit.
std::size_t Clamp(int value, std::size_t limit) {
    // Negative values must stop here: cast to std::size_t, -1 would become the largest value and
    // be clamped to limit instead of 0.
    if (value <= 0) {
        return 0;
    }
    return std::min(static_cast<std::size_t>(value), limit);
}

// Tests one UTF-16 unit at a time, so the halves of a surrogate pair are judged separately.
bool IsSpace(char16_t ch) {
    return std::iswspace(static_cast<std::wint_t>(ch)) != 0;
}

// Expects the magnitude in value and the sign in negative. Digits are stored backwards from the
// end of the buffer: 305 stores 5, then 0, then 3, and first ends at the '3'. The 24 units are
// enough for the 20 digits of the largest 64-bit value.
template <class Unsigned> void AppendDecimal(std::u16string& out, Unsigned value, bool negative) {
    char16_t digits[24];
    char16_t* end = digits + sizeof(digits) / sizeof(digits[0]);
    char16_t* first = end;
    // The body runs once even for 0, which therefore prints as "0".
    do {
        *--first = static_cast<char16_t>(u'0' + value % 10);
        value /= 10;
    } while (value != 0);
    if (negative) {
        out += u'-';
    }
    out.append(first, end);
}

} // namespace

CString::CString(const char16_t* text) {
    // Text given by pointer ends at its first NUL; the constructors taking a string or view keep
    // embedded ones.
    if (text) {
        m_str = text;
    }
}

char16_t CString::GetAt(int index) const {
    if (index < 0 || index >= GetLength()) {
        return u'\0';
    }
    return m_str[static_cast<std::size_t>(index)];
}

int CString::Find(char16_t ch, int start) const {
    // A start past the end becomes the length, where no unit is left to match, so the result is
    // -1.
    std::size_t pos = m_str.find(ch, Clamp(start, m_str.size()));
    return pos == std::u16string::npos ? -1 : static_cast<int>(pos);
}

int CString::ReverseFind(char16_t ch) const {
    std::size_t pos = m_str.rfind(ch);
    return pos == std::u16string::npos ? -1 : static_cast<int>(pos);
}

CString CString::Mid(int first, int count) const {
    // Clamping first keeps the subtraction below from wrapping. For "abc", Mid(2, 5) gives from =
    // 2 and a count of min(5, 1) = 1, so "c".
    std::size_t from = Clamp(first, m_str.size());
    return CString(std::u16string_view(m_str).substr(from, Clamp(count, m_str.size() - from)));
}

CString CString::Mid(int first) const {
    return CString(std::u16string_view(m_str).substr(Clamp(first, m_str.size())));
}

CString CString::Left(int count) const {
    return Mid(0, count);
}

CString& CString::Trim() {
    // base() points just past the last unit that is not a space. In a string of blanks that is
    // begin(), so the first erase empties it and the second has nothing to remove. " a b " becomes
    // " a b", then "a b".
    auto last = std::find_if_not(m_str.rbegin(), m_str.rend(), IsSpace).base();
    m_str.erase(last, m_str.end());
    m_str.erase(m_str.begin(), std::find_if_not(m_str.begin(), m_str.end(), IsSpace));
    return *this;
}

int CString::Compare(const char16_t* other) const {
    // char_traits<char16_t> orders by the unsigned unit values, as required.
    return std::u16string_view(m_str).compare(other ? std::u16string_view(other)
                                                    : std::u16string_view());
}

CString& CString::operator+=(const CString& other) {
    m_str += other.m_str;
    return *this;
}

CString& CString::operator+=(char16_t ch) {
    m_str += ch;
    return *this;
}

CString operator+(const CString& left, const CString& right) {
    CString result(left);
    result += right;
    return result;
}

CString operator+(const CString& left, char16_t right) {
    CString result(left);
    result += right;
    return result;
}

void CString::FormatFrom(const char16_t* format, std::span<const FormatArg> args) {
    std::u16string out;
    std::size_t next = 0;
    for (const char16_t* p = format ? format : u""; *p; ++p) {
        // Looking at p[1] stays within the string, since *p is not the terminator. A '%' at the
        // very end sees the NUL there and is copied as it stands.
        if (*p != u'%' || (p[1] != u'd' && p[1] != u's' && p[1] != u'%')) {
            out += *p;
            continue;
        }
        // Moves onto the conversion letter; the loop's own step then passes it.
        ++p;
        if (*p == u'%') {
            out += u'%';
            continue;
        }
        // With the arguments used up, the conversion is dropped and the rest of the format is
        // still copied.
        if (next == args.size()) {
            continue;
        }
        // The argument's kind decides how it prints, not the letter: "%s-%d" with 7 and u"x" gives
        // "7-x".
        const FormatArg& arg = args[next++];
        switch (arg.m_eKind) {
        case FormatArg::Kind::Signed:
            // Negating in unsigned arithmetic keeps LLONG_MIN exact.
            AppendDecimal(out,
                          arg.m_nSigned < 0 ? 0ULL - static_cast<unsigned long long>(arg.m_nSigned)
                                            : static_cast<unsigned long long>(arg.m_nSigned),
                          arg.m_nSigned < 0);
            break;
        case FormatArg::Kind::Unsigned:
            AppendDecimal(out, arg.m_nUnsigned, false);
            break;
        case FormatArg::Kind::Text:
            out += arg.m_strText;
            break;
        case FormatArg::Kind::None:
            break;
        }
    }
    // Built aside first, so an argument that is this very string stays valid.
    m_str = std::move(out);
}
