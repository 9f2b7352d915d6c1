// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// The fixture library's system calls, which tests/support/fixture.cpp builds on; one source per
// platform implements them.
#pragma once

#include <string>
#include <string_view>

namespace fixture::platform {

// Creates each missing directory on the way to path's last separator, open
// to every user. "/t/a/b/f" makes /t/a and /t/a/b; "/t/a/b/" the same.
void MakeParents(const std::string& path);
// A symbolic link at path that holds target as written; a test failure when
// the platform cannot make one.
void MakeLink(const std::string& path, const std::string& target);
// Creates or replaces the file at path with content, open to every user.
void WriteBytes(const std::string& path, std::string_view content);

} // namespace fixture::platform
