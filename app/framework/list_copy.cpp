// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
#include "app/framework/list_copy.h"

#include <algorithm>

#include "app/framework/display_text.h"
#include "app/framework/list_rows.h"
#include "app/framework/shell.h"
#include "engine/wildcard.h"

// Sorting by first row means a span can only touch or overlap the last merged one. The + 1 joins
// neighbours as well: after {4, 5}, a span {6, 6} has 6 <= 5 + 1 and gives {4, 6}.
RowSpans MergeRowSpans(RowSpans spans) {
    std::sort(spans.begin(), spans.end());
    RowSpans merged;
    for (const auto& span : spans) {
        if (!merged.empty() && span.first <= merged.back().second + 1) {
            // The maximum matters for a span inside the last one: {0, 9} followed by {2, 3} must
            // stay {0, 9}.
            merged.back().second = std::max(merged.back().second, span.second);
        } else {
            merged.push_back(span);
        }
    }
    return merged;
}

// Spans are walked as given, so overlapping ones would copy a row twice; MergeRowSpans prevents
// that. Rows outside the list are skipped.
CopiedRows CopyRows(const CListRows& rows, const RowSpans& spans, std::u16string_view lineEnd) {
    CopiedRows copy;
    bool bAllPaths = true;
    // At least one column, so a row still gives its column 0 when no column has been inserted.
    const int nColumns = std::max(rows.ColumnCount(), 1);
    for (const auto& [nTop, nBottom] : spans) {
        for (int nRow = std::max(nTop, 0); nRow <= nBottom && nRow < rows.RowCount(); ++nRow) {
            for (int nCol = 0; nCol < nColumns; ++nCol) {
                const std::u16string cell = rows.Text(nRow, nCol);
                if (nCol > 0) {
                    copy.strText += u'\t';
                } else if (bAllPaths && IsAbsolutePath(CString(cell))) {
                    copy.arrPaths.push_back(cell);
                } else {
                    // One failure settles it for the whole copy: later rows are no longer tested,
                    // and the paths gathered so far are dropped at the end.
                    bAllPaths = false;
                }
                copy.strText += cell;
            }
            copy.strText += lineEnd;
        }
    }
    if (!bAllPaths) {
        copy.arrPaths.clear();
    }
    return copy;
}

int FindRowByPrefix(const CListRows& rows, std::u16string_view prefix, int nStart) {
    const int nCount = rows.RowCount();
    if (nCount == 0 || rows.ColumnCount() == 0) {
        return -1;
    }
    nStart = nStart < 0 || nStart >= nCount ? 0 : nStart;
    // The user's locale as the environment names it now, as each walk takes
    // it; made once a search, a keystroke's worth of work.
    const CCaseFold fold;
    for (int nStep = 0; nStep < nCount; ++nStep) {
        // With three rows and nStart 2 the order is 2, 0, 1, so the start row is tested first and
        // each row once.
        const int nRow = (nStart + nStep) % nCount;
        const std::u16string text = rows.Text(nRow, 0);
        const bool bMatch = NeedsSafeDisplay(text) ? fold.StartsWith(SafeDisplayText(text), prefix)
                                                   : fold.StartsWith(text, prefix);
        if (bMatch) {
            return nRow;
        }
    }
    return -1;
}
