// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// The dialog's keyboard rules that hold whatever draws it: groups and what the arrow keys do.
#pragma once

#include <functional>
#include <span>

#include "app/framework/dialog_template.h"

// A group runs from a control with WS_GROUP up to the next control with
// WS_GROUP; a template's first control opens one whatever its style. Within
// the focused control's group, the arrow keys go to the nearest control
// before it (Up, Left) or after it (Down, Right) that can take the focus,
// wrapping round. Labels never take it. In the template
//
//   0 label WS_GROUP, 1 radio, 2 radio, 3 button, 4 list, 5 label WS_GROUP
//
// previous from 3 is 2, next from 4 is 1, and previous from 1 is 4.
//
// canFocus(i) says whether control i can take the focus now (shown and
// enabled). The answer is nFrom when no other control of the group can.
int NextInGroup(std::span<const DialogItemTemplate> items, int nFrom, bool bForward,
                const std::function<bool(int)>& canFocus);

// Edit fields and the list move their own caret with the arrow keys; the
// dialog moves the focus only from the other kinds.
bool KeepsArrowKeys(ControlKind kind);

// An auto radio button that the arrow keys move the focus to checks itself.
bool ChecksItselfOnFocus(const DialogItemTemplate& item);

// An auto radio button carries a tab stop while it is checked and none while
// it is not, however its check changes (a click, the arrow keys, the
// program). So Tab visits one button of a group, the checked one; a group
// with none checked is skipped, whatever the template gave its buttons.
bool TabStopFollowsCheck(const DialogItemTemplate& item);
