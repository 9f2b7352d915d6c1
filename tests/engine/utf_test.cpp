// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// Names as bytes and as UTF-16: strict decoding with escapes, exact inverse;
// generalised UTF-8 for Windows names.
#include <gtest/gtest.h>
#include <random>
#include <string>

#include "engine/utf.h"

namespace {

// Checks the conversions between byte strings and UTF-16. Tables fix the exact result for chosen
// inputs, and random rounds then check that converting there and back loses nothing. The file-name
// conversion turns each byte it cannot decode into the unit 0xDC00 plus that byte, which the way
// back turns into the byte again. The generalised form has no such escapes and writes a lone
// surrogate in three bytes, while the text conversion is checked in one direction only.
TEST(Utf16FromFsBytes, DecodesStrictlyAndEscapesTheRest) {
    struct Row {
        const char* label;
        std::string bytes;
        std::u16string text;
    };
    // Each byte of a bad sequence is escaped by itself and decoding resumes at the next one: E2 82
    // x gives DCE2, DC82 and a plain x. An encoded surrogate is refused too, so the only lone
    // halves decoding yields are escapes.
    const Row rows[] = {
        {"ascii", "readme.txt", u"readme.txt"},
        {"empty", "", u""},
        {"nul kept", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
        {"two bytes", "caf\xC3\xA9", u"caf\u00E9"},
        {"three bytes", "\xE2\x82\xAC", u"\u20AC"},
        {"four bytes", "\xF0\x9F\x98\x80", u"\U0001F600"},
        {"highest", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
        {"latin-1 byte", "caf\xE9", u"caf\xDCE9"},
        {"lone continuation", "\x80", u"\xDC80"},
        {"overlong two", "\xC0\xAF", u"\xDCC0\xDCAF"},
        {"overlong three", "\xE0\x80\xAF", u"\xDCE0\xDC80\xDCAF"},
        {"overlong four", "\xF0\x8F\xBF\xBF", u"\xDCF0\xDC8F\xDCBF\xDCBF"},
        {"encoded surrogate", "\xED\xA0\x80", u"\xDCED\xDCA0\xDC80"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", u"\xDCF4\xDC90\xDC80\xDC80"},
        {"no such lead", "\xF5\xFF", u"\xDCF5\xDCFF"},
        {"cut short", "\xE2\x82", u"\xDCE2\xDC82"},
        {"cut by ascii", "\xE2\x82x", u"\xDCE2\xDC82x"},
        {"valid after invalid", "\xFF\xC3\xA9", u"\xDCFF\u00E9"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(Utf16FromFsBytes(row.bytes), row.text);
        // The row read backwards: DCE9 has to become the single byte E9, not a three-byte form.
        EXPECT_EQ(FsBytesFromUtf16(row.text), row.bytes);
    }
}

TEST(FsBytesFromUtf16, EncodesSurrogatesNoNameHolds) {
    EXPECT_EQ(FsBytesFromUtf16(u"\xD800"), "\xED\xA0\x80");
    // U+DC00 lies below the escapes, which start at U+DC80, so it stands for no byte and takes
    // three.
    EXPECT_EQ(FsBytesFromUtf16(u"\xDC00"), "\xED\xB0\x80");
    EXPECT_EQ(FsBytesFromUtf16(u"\xD83Dx"), "\xED\xA0\xBDx");
    std::string out = "pre/";
    AppendFsBytes(out, u"\u00E9");
    EXPECT_EQ(out, "pre/\xC3\xA9");
}

TEST(HasLoneSurrogate, FindsHalvesWithoutTheirPartner) {
    struct Row {
        const char* name;
        std::u16string text;
        bool lone;
    };
    // "low first" holds both halves but in the wrong order, so neither has a partner. With 37
    // units in front, the deciding one sits at index 37, in the fifth group of eight.
    const Row rows[] = {
        {"empty", u"", false},
        {"ascii", u"name.txt", false},
        {"pair",
         u"a\xD83D\xDE00"
         u"b",
         false},
        {"escaped byte", u"caf\xDCE9", true},
        {"high at the end", u"a\xD83D", true},
        {"low first", u"\xDE00\xD83D", true},
        // Rows longer than a vector, with the unit past its first chunks.
        {"lone far in", std::u16string(37, u'a') + u"\xDC80zz", true},
        {"pair far in", std::u16string(37, u'a') + u"\xD83D\xDE00", false},
        {"just outside the range", std::u16string(20, u'\xD7FF') + std::u16string(20, u'\xE000'),
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(HasLoneSurrogate(row.text), row.lone);
    }
}

// Any bytes survive the trip, and what they decode to is stable.
TEST(Utf16FromFsBytes, RoundTripsArbitraryBytes) {
    // A fixed seed, and plain remainders instead of the library's distributions, give the same
    // bytes on every platform, so a reported round can be repeated.
    std::mt19937 random(20261222);
    // Bytes drawn mostly from the ranges where UTF-8 is decided.
    const unsigned char interesting[] = {0x00, 0x2F, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0,
                                         0xBF, 0xC0, 0xC1, 0xC2, 0xDF, 0xE0, 0xE1, 0xEC, 0xED,
                                         0xEE, 0xEF, 0xF0, 0xF1, 0xF3, 0xF4, 0xF5, 0xFF};
    for (int round = 0; round < 20000; ++round) {
        std::string bytes(random() % 24, '\0');
        for (char& byte : bytes) {
            // One draw serves twice: the lowest bit chooses the source, the rest gives the index
            // or the byte. 6 is even and takes entry 3, 0x7F; 131 is odd and gives 65, the byte
            // 0x41.
            unsigned pick = static_cast<unsigned>(random());
            byte = static_cast<char>(pick % 2 == 0 ? interesting[(pick >> 1) % sizeof interesting]
                                                   : (pick >> 1) & 0xFF);
        }
        std::u16string text = Utf16FromFsBytes(bytes);
        ASSERT_EQ(FsBytesFromUtf16(text), bytes) << "round " << round;
        ASSERT_EQ(Utf16FromFsBytes(FsBytesFromUtf16(text)), text) << "round " << round;
        // Starts with text in place, which the appending variant has to keep.
        std::u16string appended = u"x";
        AppendUtf16FromFsBytes(appended, bytes);
        ASSERT_EQ(appended, u"x" + text);
    }
}

// Windows names: every lone surrogate, U+DC80..U+DCFF too, is its own
// three-byte form, and any UTF-16 survives the trip.
TEST(GeneralisedUtf8, WritesLoneSurrogatesInThreeBytesAndRoundTrips) {
    struct Row {
        const char* label;
        std::u16string text;
        std::string bytes;
    };
    // The unit DCE9 shows the difference from the file-name conversion: here it becomes ED B3 A9,
    // there the byte E9.
    const Row rows[] = {
        {"ascii", u"readme.txt", "readme.txt"},
        {"two bytes", u"caf\u00E9", "caf\xC3\xA9"},
        {"pair", u"\U0001F600", "\xF0\x9F\x98\x80"},
        {"lone high", u"a\xD83Dx", "a\xED\xA0\xBDx"},
        {"lone low in the escape range", u"caf\xDCE9", "caf\xED\xB3\xA9"},
        {"low before high", u"\xDE00\xD83D", "\xED\xB8\x80\xED\xA0\xBD"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(GeneralisedUtf8FromUtf16(row.text), row.bytes);
        EXPECT_EQ(Utf16FromGeneralisedUtf8(row.bytes), row.text);
    }
    std::mt19937 random(20261222);
    // Units on both sides of each change in encoded length and of the surrogate range. Drawn next
    // to each other, a high and a low half also form pairs by chance, which must survive as well.
    const char16_t interesting[] = {u'a',   0x7F,   0x80,   0x7FF,  0x800,  0xD7FF, 0xD800,
                                    0xDBFF, 0xDC00, 0xDC80, 0xDCFF, 0xDFFF, 0xE000, 0xFFFF};
    for (int round = 0; round < 20000; ++round) {
        std::u16string text(random() % 12, u'\0');
        for (char16_t& unit : text) {
            unit = interesting[random() % std::size(interesting)];
        }
        ASSERT_EQ(Utf16FromGeneralisedUtf8(GeneralisedUtf8FromUtf16(text)), text)
            << "round " << round;
    }
}

TEST(Utf16FromTextBytes, TakesInvalidBytesAsTheirOwnValue) {
    EXPECT_EQ(Utf16FromTextBytes("caf\xC3\xA9"), u"caf\u00E9");
    // Gives the same text as the valid sequence above, so the original bytes cannot be recovered
    // from it.
    EXPECT_EQ(Utf16FromTextBytes("caf\xE9"), u"caf\u00E9");
    EXPECT_EQ(Utf16FromTextBytes("\xF0\x9F\x98\x80\x80"), u"\U0001F600\u0080");
    EXPECT_EQ(Utf16FromTextBytes("\xED\xA0\x80"), u"\u00ED\u00A0\u0080");
}

} // namespace
