// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// StringList: compact storage that never moves, and the stable ordinal sort.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "engine/string_list.h"

namespace {

std::vector<std::u16string> Entries(const StringList& list) {
    return {list.begin(), list.end()};
}

TEST(StringList, SortsByCodeUnitWithPrefixesFirst) {
    StringList list;
    for (const char16_t* text : {u"a.txt.bak", u"b.txt", u"a.txt", u"B.txt", u"\u00E9", u"_", u"",
                                 u"\U0001F600", u"\uFFFD"}) {
        list.Append(text);
    }
    list.SortOrdinal();
    // Surrogates (0xD83D) sort below U+FFFD: units are compared, not points.
    EXPECT_EQ(Entries(list),
              (std::vector<std::u16string>{u"", u"B.txt", u"_", u"a.txt", u"a.txt.bak", u"b.txt",
                                           u"\u00E9", u"\U0001F600", u"\uFFFD"}));
}

TEST(StringList, SortIsStable) {
    // Equal entries are told apart by where they are stored, which follows
    // the order of appending.
    StringList list;
    for (const char16_t* text : {u"b", u"a", u"b", u"a", u"a"}) {
        list.Append(text);
    }
    list.SortOrdinal();
    for (std::size_t i = 1; i < list.Count(); ++i) {
        if (list.At(i) == list.At(i - 1)) {
            EXPECT_LT(list.At(i - 1).data(), list.At(i).data()) << "entry " << i;
        }
    }
}

TEST(StringList, StoredTextNeverMovesAndStaysTerminated) {
    StringList list;
    list.Append(u"first");
    list.Append(std::u16string_view(u"in\0side", 7));
    list.Append(u"head/", u"tail");
    const char16_t* first = list.At(0).data();
    // Enough to need many blocks, one of them larger than the usual.
    for (int i = 0; i < 200000; ++i) {
        list.Append(std::u16string(static_cast<std::size_t>(i % 50), u'x'));
    }
    list.Append(std::u16string(3 << 20, u'y'));
    EXPECT_EQ(list.At(0).data(), first);
    EXPECT_EQ(list.At(0), u"first");
    EXPECT_EQ(list.At(1), std::u16string_view(u"in\0side", 7));
    EXPECT_EQ(list.At(2), u"head/tail");
    for (std::size_t i = 0; i < list.Count(); ++i) {
        ASSERT_EQ(list.At(i).data()[list.At(i).size()], u'\0') << "entry " << i;
    }
    EXPECT_EQ(list.Count(), 200004u);
}

TEST(StringList, AppendAllAndRemoveAll) {
    StringList source;
    source.Append(u"one");
    source.Append(u"");
    source.Append(u"three");
    StringList target;
    target.Append(u"zero");
    target.AppendAll(source);
    EXPECT_EQ(Entries(target), (std::vector<std::u16string>{u"zero", u"one", u"", u"three"}));

    target.RemoveAll();
    EXPECT_TRUE(target.IsEmpty());
    target.AppendAll(source);
    EXPECT_EQ(target.Count(), 3u);
}

} // namespace
