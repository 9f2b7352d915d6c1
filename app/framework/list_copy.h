// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// The selected rows of a list as a copy or a drag carries them, for every toolkit.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

class CListRows;

// Ranges of rows, first and last, as a selection gives them: in any order,
// overlapping or touching. Sorted and merged, each row once:
//
//   {{4, 5}, {0, 1}, {1, 2}, {6, 6}}  ->  {{0, 2}, {4, 6}}
using RowSpans = std::vector<std::pair<int, int>>;
RowSpans MergeRowSpans(RowSpans spans);

// The rows of spans in list order, exactly as stored:
//
//   strText   each row's columns joined by a tab, each row ended by lineEnd
//             (the toolkit's: LF on Linux, CR LF on Windows)
//   arrPaths  column 0 of each row, when every row is an absolute path (the
//             files themselves, for a file manager); empty otherwise
//
// Both are empty when spans are.
struct CopiedRows {
    std::u16string strText;
    std::vector<std::u16string> arrPaths;
};
CopiedRows CopyRows(const CListRows& rows, const RowSpans& spans, std::u16string_view lineEnd);

// The type-ahead of a list: the first row from nStart on, wrapping round to
// row 0, whose column 0 as the list shows it (see display_text.h) starts with
// prefix, compared without regard to case by the walk's own rule (CCaseFold:
// the user's locale, a surrogate pair as one character); -1 when none does.
//
//   rows "Alpha", "beta", "Bravo":  FindRowByPrefix(rows, u"b", 0) == 1,
//   FindRowByPrefix(rows, u"B", 2) == 2, FindRowByPrefix(rows, u"al", 1) == 0
int FindRowByPrefix(const CListRows& rows, std::u16string_view prefix, int nStart);
