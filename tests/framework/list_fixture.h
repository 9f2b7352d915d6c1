// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// A report list in a window of its own, for the tests of the list and its view.
#pragma once

#include <gtest/gtest.h>
#include <memory>

#include <QWidget>

#include "app/framework/list_ctrl.h"
#include "app/framework/qt/list_view.h"

// A 400x300 view with one column "Name", 200 pixels wide, shown.
class ListFixture : public ::testing::Test {
protected:
    void SetUp() override {
        m_pParent = std::make_unique<QWidget>();
        m_pParent->resize(400, 300);
        m_pView = new CListView(m_pParent.get());
        m_pView->setGeometry(0, 0, 400, 300);
        m_list.AttachView(m_pView);
        m_list.InsertColumn(0, u"Name", LVCFMT_LEFT, 200);
        m_pParent->show();
    }

    std::unique_ptr<QWidget> m_pParent;
    CListView* m_pView = nullptr;
    CListCtrl m_list;
};
