// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// The application object, the same on either toolkit: built into the Qt and
// the Win32 dialog tests alike.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "app/framework/win_app.h"
#include "app/zendrel_app.h"

TEST(ZendrelAppTest, ErrorBoxesAreCaptionedZendrel) {
    std::vector<std::u16string> boxes;
    SetMessageBoxHookForTesting([&](const CString& caption, const CString& text) {
        boxes.push_back(caption.Std() + u"|" + text.Std());
    });
    {
        const CZendrelApp app;
        AfxMessageBox(u"Out of memory.");
    }
    SetMessageBoxHookForTesting(nullptr);
    EXPECT_EQ(boxes, std::vector<std::u16string>{u"Zendrel|Out of memory."});
}
