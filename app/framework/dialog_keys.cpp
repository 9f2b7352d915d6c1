// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
#include "app/framework/dialog_keys.h"

// Moves the focus among a group's controls and tells which kinds of control treat arrow keys,
// checks and tab stops specially.
int NextInGroup(std::span<const DialogItemTemplate> items, int nFrom, bool bForward,
                const std::function<bool(int)>& canFocus) {
    const int nCount = static_cast<int>(items.size());
    if (nFrom < 0 || nFrom >= nCount) {
        return nFrom;
    }
    int nFirst = nFrom;
    while (nFirst > 0 && (items[nFirst].dwStyle & WS_GROUP) == 0) {
        --nFirst;
    }
    int nEnd = nFrom + 1;
    while (nEnd < nCount && (items[nEnd].dwStyle & WS_GROUP) == 0) {
        ++nEnd;
    }
    const int nSize = nEnd - nFirst;
    for (int nStep = 1; nStep < nSize; ++nStep) {
        // Backward steps add nSize - nStep, which keeps the remainder from going negative. In a
        // group of 0 to 4, previous from 1 tries (1 + 4) % 5 = 0, a label, then (1 + 3) % 5 = 4.
        const int nOffset = (nFrom - nFirst + (bForward ? nStep : nSize - nStep)) % nSize;
        const int i = nFirst + nOffset;
        if (items[i].kind != ControlKind::Label && canFocus(i)) {
            return i;
        }
    }
    return nFrom;
}

bool KeepsArrowKeys(ControlKind kind) {
    return kind == ControlKind::Edit || kind == ControlKind::ListView;
}

namespace {

// The kind is tested too, since low style bits differ by kind: 0x0001 is BS_DEFPUSHBUTTON on a
// button but LVS_REPORT on a list.
bool IsAutoRadioButton(const DialogItemTemplate& item) {
    // The button type is the style's low four bits.
    return item.kind == ControlKind::RadioButton && (item.dwStyle & 0x000F) == BS_AUTORADIOBUTTON;
}

} // namespace

bool ChecksItselfOnFocus(const DialogItemTemplate& item) {
    return IsAutoRadioButton(item);
}

bool TabStopFollowsCheck(const DialogItemTemplate& item) {
    return IsAutoRadioButton(item);
}
