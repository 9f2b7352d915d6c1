// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// Shell requests: every path reaches the desktop as one exact file URL.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include <QByteArray>
#include <QDir>
#include <QUrl>

#include "app/framework/shell.h"
#include "engine/utf.h"
#include "tests/framework/print_text.h"

namespace {

// A hook set before each test collects the requests that ShellExecuteW hands on, so a test can
// compare the verb, the path and the file URL with what it asked for. The tests read the URL both
// as text and through QUrl, which shows that it leads back to the same path. The hook writes into
// the fixture's own vector, so it has to be removed before the fixture is destroyed.
class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetShellHookForTesting(
            [this](const ShellRequest& request) { m_requests.push_back(request); });
    }
    void TearDown() override { SetShellHookForTesting(nullptr); }

    std::vector<ShellRequest> m_requests;
};

TEST_F(ShellTest, HostilePathsTravelAsOneExactFileUrl) {
    struct Row {
        const char* name;
        std::u16string path;
        const char* url;
    };
    // A byte that is not valid UTF-8 travels in the path as a lone surrogate: byte E9 is U+DCE9
    // and must come out as %E9, while a real U+00E9 becomes the two bytes %C3%A9.
    const Row rows[] = {
        {"plain", u"/tmp/a.txt", "file:///tmp/a.txt"},
        {"blanks", u"/tmp/a b  c", "file:///tmp/a%20b%20%20c"},
        {"quotes", u"/tmp/\"q\"'s'", "file:///tmp/%22q%22%27s%27"},
        {"command substitution", u"/tmp/$(rm -rf x)", "file:///tmp/%24%28rm%20-rf%20x%29"},
        {"backticks", u"/tmp/`id`", "file:///tmp/%60id%60"},
        {"separators of a shell", u"/tmp/a;b|c&d", "file:///tmp/a%3Bb%7Cc%26d"},
        {"leading dash", u"/-rf", "file:///-rf"},
        {"newline", u"/tmp/a\nb", "file:///tmp/a%0Ab"},
        {"percent and hash", u"/tmp/50%#1?", "file:///tmp/50%25%231%3F"},
        {"UTF-8", u"/tmp/caf\u00E9", "file:///tmp/caf%C3%A9"},
        {"an undecodable byte", u"/tmp/caf\xDCE9", "file:///tmp/caf%E9"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_requests.clear();
        // By the Win32 convention a result above 32 means success.
        EXPECT_GT(ShellExecuteW(nullptr, u"open", row.path.c_str(), u"", u"", SW_SHOW), 32);
        ASSERT_EQ(m_requests.size(), 1u);
        EXPECT_EQ(m_requests[0].strVerb, CString(u"open"));
        EXPECT_EQ(m_requests[0].strFile.Std(), row.path);
        EXPECT_EQ(m_requests[0].sUrl, row.url);

        // What the desktop receives decodes to the path's exact bytes.
        const QUrl url =
            QUrl::fromEncoded(QByteArray::fromStdString(m_requests[0].sUrl), QUrl::StrictMode);
        ASSERT_TRUE(url.isValid());
        EXPECT_TRUE(url.isLocalFile());
        // The comparison is made on bytes, because a QString made from the decoded path could not
        // hold the single byte E9.
        EXPECT_EQ(
            QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString(),
            FsBytesFromUtf16(row.path));
    }
}

TEST_F(ShellTest, RelativePathsResolveAgainstTheCurrentDirectory) {
    ShellExecuteW(nullptr, u"explore", u"sub dir", u"", u"", SW_SHOW);
    ASSERT_EQ(m_requests.size(), 1u);
    EXPECT_EQ(m_requests[0].strVerb, CString(u"explore"));
    const QUrl url = QUrl::fromEncoded(QByteArray::fromStdString(m_requests[0].sUrl));
    EXPECT_EQ(url.toLocalFile(), QDir::currentPath() + QStringLiteral("/sub dir"));
}

TEST_F(ShellTest, AnEmptyPathAsksForNothing) {
    EXPECT_LE(ShellExecuteW(nullptr, u"explore", u"", u"", u"", SW_SHOW), 32);
    // An empty path still produces a request, with an empty URL, whereas the unknown verb below
    // adds none and leaves the count at 1.
    ASSERT_EQ(m_requests.size(), 1u);
    EXPECT_EQ(m_requests[0].sUrl, "");
    EXPECT_LE(ShellExecuteW(nullptr, u"print", u"/tmp/a", u"", u"", SW_SHOW), 32)
        << "only open and explore are known";
    EXPECT_EQ(m_requests.size(), 1u);
}

} // namespace
