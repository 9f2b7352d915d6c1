// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// The main dialog's template: every control a screen reader can name.
#include <gtest/gtest.h>
#include <string_view>

#include "app/framework/dialog_access.h"
#include "app/res/main_dialog.h"

namespace {

// A control added without a name fails here: an edit field needs a label
// with text directly before it, a button its own text. The list is named
// by its heading, which the dialog sets; labels are text themselves (the
// status line's starts empty).
TEST(MainTemplateTest, EveryControlHasAName) {
    const auto items = g_tmplMainDialog.items;
    for (std::size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "control " << i << ", number " << items[i].nId);
        switch (items[i].kind) {
        case ControlKind::Edit: {
            const int nLabel = NamingLabel(items, i);
            ASSERT_GE(nLabel, 0);
            EXPECT_FALSE(std::u16string_view(items[nLabel].pszText).empty());
            break;
        }
        case ControlKind::CheckBox:
        case ControlKind::RadioButton:
        case ControlKind::PushButton:
            EXPECT_FALSE(std::u16string_view(items[i].pszText).empty());
            break;
        case ControlKind::Label:
        case ControlKind::ListView:
            break;
        }
    }
}

} // namespace
