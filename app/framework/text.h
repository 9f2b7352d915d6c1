// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// The dialog's string: UTF-16 text with the small set of operations the handlers use.
#pragma once

#include <concepts>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

// CString holds UTF-16 code units exactly as given, lone surrogates and
// embedded NULs included, so it passes to and from the engine's
// std::u16string without any conversion. Indices and counts are int.
//
// The searching and slicing operations never fail; out-of-range arguments
// are clamped instead:
//
//   CString(u"abc").Find(u'c', 5)  == -1     start past the end
//   CString(u"abc").Find(u'a', -3) == 0      a negative start counts as 0
//   CString(u"abc").Mid(-1, 2)     == u"ab"
//   CString(u"abc").Mid(1, 99)     == u"bc"
//   CString(u"abc").Left(0)        == u""
//
// Format is type-safe: each %d or %s takes the next argument and prints it
// in its own form (an integer as decimal, a string as its text), %% prints
// one %, and any other % sequence is copied as it stands. A conversion with
// no argument left prints nothing; arguments left over are ignored.
//
//   s.Format(u"Found %d files.", 3)              -> u"Found 3 files."
//   s.Format(u"%s: %d%%", CString(u"done"), 50)  -> u"done: 50%"
class CString {
public:
    CString() = default;
    // A null pointer gives the empty string.
    CString(const char16_t* text);
    CString(std::u16string text) : m_str(std::move(text)) {}
    CString(std::u16string_view text) : m_str(text) {}

    int GetLength() const { return static_cast<int>(m_str.size()); }
    bool IsEmpty() const { return m_str.empty(); }
    void Empty() { m_str.clear(); }

    // The unit at index; u'\0' for an index outside 0..GetLength()-1.
    char16_t GetAt(int index) const;
    char16_t operator[](int index) const { return GetAt(index); }

    // NUL-terminated; valid until the string next changes.
    const char16_t* GetString() const { return m_str.c_str(); }
    operator const char16_t*() const { return GetString(); }
    const std::u16string& Std() const& { return m_str; }
    // A string about to go gives its units away: a huge one is not copied.
    std::u16string Std() && { return std::move(m_str); }

    // Replaces the contents by format with args filled in (see above). Takes
    // integers, CString and anything that reads as UTF-16 text
    // (const char16_t*, std::u16string, std::u16string_view).
    template <class... Args> void Format(const char16_t* format, const Args&... args) {
        const FormatArg list[] = {MakeFormatArg(args)..., FormatArg{}};
        FormatFrom(format, std::span<const FormatArg>(list, sizeof...(Args)));
    }

    // The first index at or after start that holds ch; -1 when there is none
    // or start is past the end. A negative start counts as 0.
    int Find(char16_t ch, int start = 0) const;
    // The last index that holds ch; -1 when there is none.
    int ReverseFind(char16_t ch) const;
    // count units from first, clamped to the string: a negative first counts
    // as 0, a negative count as 0, a first past the end gives "", and a count
    // that reaches past the end stops there.
    CString Mid(int first, int count) const;
    // Everything from first (clamped as above) to the end.
    CString Mid(int first) const;
    // The first count units; "" for a count below 1, the whole string for a
    // count past the end.
    CString Left(int count) const;
    // Removes leading and trailing white space, as iswspace() sees it under
    // the process locale, in place. A string of blanks becomes "".
    CString& Trim();

    // Ordinal comparison, code unit by code unit as unsigned 16-bit values, a
    // prefix before the longer string; case-sensitive. <0, 0 or >0. A null
    // other counts as "".
    int Compare(const char16_t* other) const;

    CString& operator+=(const CString& other);
    CString& operator+=(char16_t ch);
    friend CString operator+(const CString& left, const CString& right);
    // Without this, s + u'x' would be pointer arithmetic on GetString().
    friend CString operator+(const CString& left, char16_t right);
    friend bool operator==(const CString& left, const CString& right) {
        return left.m_str == right.m_str;
    }
    // Without this, s == u"x" would be ambiguous with pointer comparison.
    friend bool operator==(const CString& left, const char16_t* right) {
        return left.Compare(right) == 0;
    }

private:
    struct FormatArg {
        enum class Kind { None, Signed, Unsigned, Text };
        Kind m_eKind = Kind::None;
        long long m_nSigned = 0;
        unsigned long long m_nUnsigned = 0;
        std::u16string_view m_strText;
    };

    template <class T>
    static constexpr bool kIsCharacter =
        std::same_as<T, bool> || std::same_as<T, char> || std::same_as<T, signed char> ||
        std::same_as<T, unsigned char> || std::same_as<T, wchar_t> || std::same_as<T, char8_t> ||
        std::same_as<T, char16_t> || std::same_as<T, char32_t>;

    template <class T> static FormatArg MakeFormatArg(const T& value) {
        using Kind = FormatArg::Kind;
        if constexpr (std::same_as<T, CString>) {
            return {Kind::Text, 0, 0, value.Std()};
        } else if constexpr (std::is_pointer_v<T>) {
            static_assert(std::same_as<std::remove_cv_t<std::remove_pointer_t<T>>, char16_t>,
                          "Format prints only UTF-16 text through %s");
            return {Kind::Text, 0, 0, value ? std::u16string_view(value) : std::u16string_view()};
        } else if constexpr (std::convertible_to<const T&, std::u16string_view>) {
            return {Kind::Text, 0, 0, std::u16string_view(value)};
        } else if constexpr (std::signed_integral<T> && !kIsCharacter<T>) {
            return {Kind::Signed, static_cast<long long>(value), 0, {}};
        } else if constexpr (std::unsigned_integral<T> && !kIsCharacter<T>) {
            return {Kind::Unsigned, 0, static_cast<unsigned long long>(value), {}};
        } else {
            static_assert(!sizeof(T), "Format takes integers and UTF-16 strings only");
        }
    }

    void FormatFrom(const char16_t* format, std::span<const FormatArg> args);

    std::u16string m_str;
};
