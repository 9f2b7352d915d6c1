// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// The dialog on a real X server (Qt's xcb platform, on the Xvfb that CTest
// starts): during a long Enumerate it answers the window manager's
// _NET_WM_PING, which is how a desktop tells a hung window from a busy one.
// Without a display the test is skipped (exit 77).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>
#include <xcb/xcb.h>

#include <QAbstractButton>
#include <QApplication>
#include <QTest>

#include "app/framework/qt/qt_window.h"
#include "app/zendrel_dlg.h"
#include "engine/dir_search.h"
#include "engine/utf.h"
#include "tests/support/fixture.h"

namespace {

xcb_atom_t Atom(xcb_connection_t* pConnection, const char* pszName) {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(pConnection, 0, static_cast<uint16_t>(std::strlen(pszName)), pszName);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> pReply(
        xcb_intern_atom_reply(pConnection, cookie, nullptr), &std::free);
    return pReply ? pReply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

TEST(ZendrelDlgPingTest, TheWindowManagersPingIsAnsweredDuringAWalk) {
    // Each directory takes 100 ms to open: the walk lasts some seconds.
    fixture::CTempTree tree;
    for (int nDir = 0; nDir < 400; ++nDir) {
        tree.Build({std::to_string(1000 + nDir) + "/a.txt"});
    }
    CDirSearch::SetFaultHookForTesting([](const std::u16string&, long entry) {
        if (entry == -1) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    });
    CZendrelDlg dlg;
    ASSERT_TRUE(dlg.Create());
    QWidget* pWindow = WidgetFromHwnd(dlg.GetSafeHwnd());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pWindow));
    dlg.SetDlgItemText(IDC_DIRECTORY, CString(Utf16FromFsBytes(tree.Root()).c_str()));
    auto* pEnumerate =
        static_cast<QAbstractButton*>(WidgetFromHwnd(dlg.GetDlgItem(IDC_ENUMERATE)->GetSafeHwnd()));
    static_cast<QAbstractButton*>(WidgetFromHwnd(dlg.GetDlgItem(IDC_RECURSIVE)->GetSafeHwnd()))
        ->click();

    // The manager's own connection. The answer goes to the root window, to
    // those that watch its structure or redirect it.
    xcb_connection_t* pConnection = xcb_connect(nullptr, nullptr);
    ASSERT_EQ(xcb_connection_has_error(pConnection), 0);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(pConnection)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(pConnection, root, XCB_CW_EVENT_MASK, &mask);
    const xcb_atom_t protocols = Atom(pConnection, "WM_PROTOCOLS");
    const xcb_atom_t ping = Atom(pConnection, "_NET_WM_PING");
    const auto window = static_cast<xcb_window_t>(pWindow->winId());

    pEnumerate->click();
    ASSERT_FALSE(pEnumerate->isEnabled()) << "the walk runs";
    const uint32_t stamp = 4242;
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = protocols;
    event.data.data32[0] = ping;
    event.data.data32[1] = stamp;
    event.data.data32[2] = window;
    xcb_send_event(pConnection, 0, window, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(pConnection);

    bool bAnswered = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!bAnswered && std::chrono::steady_clock::now() < deadline) {
        QTest::qWait(5);
        while (xcb_generic_event_t* pEvent = xcb_poll_for_event(pConnection)) {
            if ((pEvent->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                const auto* pAnswer = reinterpret_cast<xcb_client_message_event_t*>(pEvent);
                bAnswered =
                    bAnswered || (pAnswer->type == protocols && pAnswer->data.data32[0] == ping &&
                                  pAnswer->data.data32[1] == stamp);
            }
            std::free(pEvent);
        }
    }
    EXPECT_TRUE(bAnswered);
    EXPECT_FALSE(pEnumerate->isEnabled()) << "answered while the walk still ran";
    xcb_disconnect(pConnection);

    CDirSearch::SetFaultHookForTesting(nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return pEnumerate->isEnabled(); }, 20000));
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "no X display: skipped\n");
        return 77;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
