// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
#include <cerrno>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/framework/process.h"
#include "engine/utf.h"

// Reads the working directory as bytes, decodes it to UTF-16, and resolves names against it as
// text alone. Only a relative name makes AbsolutePath call GetCurrentDirectory, so an absolute one
// resolves even when the directory cannot be read.
BOOL GetCurrentDirectory(CString& directory) {
    directory.Empty();
    std::string buffer(256, '\0');
    for (;;) {
        if (::getcwd(buffer.data(), buffer.size()) != nullptr) {
            // Cuts the NUL padding after the path, which would otherwise be decoded as part of it.
            buffer.resize(std::char_traits<char>::length(buffer.c_str()));
            directory = CString(Utf16FromFsBytes(buffer));
            return TRUE;
        }
        // ERANGE alone means the buffer was too small; any other error would recur at every size.
        if (errno != ERANGE) {
            return FALSE;
        }
        buffer.resize(buffer.size() * 2);
    }
}

CString AbsolutePath(const CString& name) {
    std::u16string path;
    if (!name.Std().starts_with(u'/')) {
        CString directory;
        if (!GetCurrentDirectory(directory)) {
            return CString();
        }
        path = directory.Std() + u'/';
    }
    path += name.Std();
    std::vector<std::u16string_view> parts;
    // The parts are views into path, so it must stay unchanged until result is built.
    const std::u16string_view whole(path);
    std::size_t nStart = 0;
    while (nStart <= whole.size()) {
        const std::size_t nEnd = std::min(whole.find(u'/', nStart), whole.size());
        const std::u16string_view part = whole.substr(nStart, nEnd - nStart);
        if (part == u"..") {
            // At the root ".." has nothing to drop: "/../a" gives "/a".
            if (!parts.empty()) {
                parts.pop_back();
            }
        } else if (!part.empty() && part != u".") {
            parts.push_back(part);
        }
        nStart = nEnd + 1;
    }
    std::u16string result;
    for (const std::u16string_view part : parts) {
        result += u'/';
        result += part;
    }
    // No parts remain for "/" or "/a/..", which both mean the root.
    return CString(result.empty() ? std::u16string(u"/") : result);
}
