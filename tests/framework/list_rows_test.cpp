// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// The list's row store: every text reads back exactly, whole or in part,
// however rows that share their start are added, inserted and changed.
#include <cstddef>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "app/framework/list_rows.h"

namespace {

// Every row of rows against the texts it should hold, whole and cut.
void ExpectRows(const CListRows& rows, const std::vector<std::u16string>& expected,
                const char* step) {
    SCOPED_TRACE(step);
    ASSERT_EQ(rows.RowCount(), static_cast<int>(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const int nRow = static_cast<int>(i);
        ASSERT_EQ(rows.Text(nRow, 0), expected[i]) << "row " << i;
        for (const std::size_t nUnits : {std::size_t{0}, std::size_t{5}, std::size_t{40}}) {
            ASSERT_EQ(rows.TextPrefix(nRow, 0, nUnits), expected[i].substr(0, nUnits))
                << "row " << i << ", " << nUnits << " units";
        }
    }
}

// Paths as a walk lists them: folders of files, a file name that is not
// UTF-8, one folder of more files than a row reaches back, a path longer
// than a shared start may be, a row long enough to be stored in pieces, and
// rows that share nothing.
std::vector<std::u16string> WalkedPaths() {
    std::vector<std::u16string> paths;
    const std::u16string root = u"/home/user/projects/zendrel/src/";
    for (const char16_t* folder :
         {u"app/", u"app/framework/", u"caf\u00E9/\U0001F600/", u"engine/"}) {
        for (int i = 0; i < 4; ++i) {
            paths.push_back(root + folder + u"file" + std::u16string(1, u'a' + i) + u".cpp");
        }
    }
    paths.push_back(root + u"app/caf\xDCE9.txt");
    paths.push_back(root + u"app/after_the_undecodable.txt");
    for (int i = 0; i < 300; ++i) {
        paths.push_back(root + u"big/" + std::u16string(static_cast<std::size_t>(i % 7 + 1), u'x') +
                        std::u16string(1, static_cast<char16_t>(u'A' + i % 26)));
    }
    const std::u16string deep(70000, u'd');
    paths.push_back(root + deep + u"/one");
    paths.push_back(root + deep + u"/two");
    // A row stored in pieces, with a pair across the first piece's end.
    paths.push_back(std::u16string(65535, u'e') + u"\U0001F600\U0001F600.txt");
    paths.push_back(u"x");
    paths.push_back(u"");
    paths.push_back(u"y");
    return paths;
}

TEST(ListRowsTest, AppendedRowsReadBackExactly) {
    const std::vector<std::u16string> paths = WalkedPaths();
    CListRows rows;
    for (const std::u16string& path : paths) {
        rows.AppendRow(path);
    }
    ExpectRows(rows, paths, "appended");
    rows.RemoveAllRows();
    ExpectRows(rows, {}, "removed");
    for (const std::u16string& path : paths) {
        rows.AppendRow(path);
    }
    ExpectRows(rows, paths, "appended again");
}

TEST(ListRowsTest, InsertingAndChangingRowsKeepsTheOthersExact) {
    struct Change {
        const char* name;
        bool bInsert;
        int nRow;
        const char16_t* text;
    };
    // Row 16 is the undecodable name; rows 18 on are the big folder's,
    // which share the start of the rows before them.
    const Change changes[] = {
        {"insert before a folder's first row", true, 16, u"/elsewhere/new"},
        {"insert between a shared row and its followers", true, 20, u"/home/user/inserted"},
        {"insert at the top", true, 0, u"top"},
        {"change a row others share the start of", false, 20, u"/changed/entirely"},
        {"change a row to one UTF-8 cannot carry", false, 1, u"lone\xD800"},
        {"change the last row", false, -1, u"/home/user/projects/zendrel/src/big/last"},
        {"insert just before the last row", true, -1, u"/home/user/projects/zendrel/src/big/z"},
    };
    std::vector<std::u16string> expected = WalkedPaths();
    CListRows rows;
    for (const std::u16string& path : expected) {
        rows.AppendRow(path);
    }
    for (const Change& change : changes) {
        const int nRow = change.nRow >= 0 ? change.nRow : rows.RowCount() - 1;
        if (change.bInsert) {
            rows.InsertRow(nRow, change.text);
            expected.insert(expected.begin() + nRow, change.text);
        } else {
            rows.SetText(nRow, 0, change.text);
            expected[static_cast<std::size_t>(nRow)] = change.text;
        }
        ExpectRows(rows, expected, change.name);
        // Rows appended after the change share with what the store now holds.
        const std::u16string appended = expected.back() + u"/appended";
        rows.AppendRow(appended);
        expected.push_back(appended);
        ExpectRows(rows, expected, change.name);
    }
}

} // namespace
