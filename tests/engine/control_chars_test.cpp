// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// The characters that steer a display, and text with them escaped for a terminal.
#include <gtest/gtest.h>
#include <string>

#include "engine/control_chars.h"
#include "engine/utf.h"

namespace {

TEST(ControlChars, EachKindAndItsEdges) {
    struct Row {
        char32_t character;
        ControlKind kind;
    };
    const Row rows[] = {
        {0x00, ControlKind::Ascii},       {0x1B, ControlKind::Ascii},
        {0x1F, ControlKind::Ascii},       {0x20, ControlKind::None},
        {0x7E, ControlKind::None},        {0x7F, ControlKind::Ascii},
        {0x80, ControlKind::C1},          {0x9B, ControlKind::C1},
        {0x9F, ControlKind::C1},          {0xA0, ControlKind::None},
        {0x061C, ControlKind::Bidi},      {0x200D, ControlKind::None},
        {0x200E, ControlKind::Bidi},      {0x200F, ControlKind::Bidi},
        {0x2028, ControlKind::Separator}, {0x2029, ControlKind::Separator},
        {0x2029 + 1, ControlKind::Bidi},  {0x202E, ControlKind::Bidi},
        {0x202F, ControlKind::None},      {0x2066, ControlKind::Bidi},
        {0x2069, ControlKind::Bidi},      {0x206A, ControlKind::None},
        {0x10400, ControlKind::None},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(ControlKindOf(row.character), row.kind) << std::hex << unsigned{row.character};
    }
    EXPECT_STREQ(BidiControlName(0x202E), "RLO");
    EXPECT_EQ(BidiControlName(u'a'), nullptr);
}

// Every control and every unit that is not text comes out as an escape, and
// everything else as its own bytes; the name given as the file system's
// bytes, as zendrel-scan has it.
TEST(ControlChars, EscapesWhatCouldSteerATerminal) {
    struct Row {
        const char* label;
        std::string bytes;
        std::string escaped;
    };
    const Row rows[] = {
        {"plain ASCII", "a b.txt", "a b.txt"},
        {"a newline and a tab", "a\nb\tc", "a\\nb\\tc"},
        {"an escape sequence", "\x1B[2Jx", "\\x1B[2Jx"},
        {"NUL, US and DEL", std::string("\0\x1F\x7F", 3), "\\x00\\x1F\\x7F"},
        {"a C1 control as UTF-8", "no\xC2\x9BX", "no\\u009BX"},
        {"the last C1 control", "\xC2\x9F", "\\u009F"},
        {"a right-to-left override",
         "a\xE2\x80\xAE"
         "b",
         "a\\u202Eb"},
        {"an isolate and its end", "\xE2\x81\xA7x\xE2\x81\xA9", "\\u2067x\\u2069"},
        {"a line separator",
         "a\xE2\x80\xA8"
         "b",
         "a\\u2028b"},
        {"letters outside ASCII", "caf\xC3\xA9 \xF0\x90\x90\x80 \xE2\x82\xAC",
         "caf\xC3\xA9 \xF0\x90\x90\x80 \xE2\x82\xAC"},
        {"no-break space and joiner",
         "a\xC2\xA0"
         "b\xE2\x80\x8D"
         "c",
         "a\xC2\xA0"
         "b\xE2\x80\x8D"
         "c"},
        {"a backslash stands as itself", "a\\n", "a\\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        const std::u16string text = Utf16FromFsBytes(row.bytes);
        std::string out = "kept:";
        AppendEscapedText(out, text);
        EXPECT_EQ(out, "kept:" + row.escaped);
        EXPECT_EQ(NeedsEscapes(text), row.escaped != row.bytes);
    }
    // A high surrogate with no low one after it is no character.
    std::string lone;
    AppendEscapedText(lone, u"a\xD801");
    EXPECT_EQ(lone, "a\\uD801");
}

// Where names are bytes, one that is not UTF-8 is written as that byte,
// 0x9B (CSI to an 8-bit terminal) above all.
TEST(ControlChars, EscapesAByteThatIsNotUtf8) {
    std::string out;
    AppendEscapedText(out, Utf16FromFsBytes("no\xC2\x9BX\xE2\x80\xAE\x9B caf\xE9"));
    EXPECT_EQ(out, "no\\u009BX\\u202E\\x9B caf\\xE9");
}

} // namespace
