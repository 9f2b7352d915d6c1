// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
#include <string>

#include "app/framework/process.h"
#include "app/framework/win32/win32.h"

BOOL GetCurrentDirectory(CString& directory) {
    directory.Empty();
    // The size asked for includes the NUL; a directory that changes in
    // between only asks for another round.
    DWORD nSize = ::GetCurrentDirectoryW(0, nullptr);
    while (nSize != 0) {
        std::u16string buffer(nSize, u'\0');
        const DWORD nLength = ::GetCurrentDirectoryW(nSize, Wide(buffer.data()));
        if (nLength == 0) {
            return FALSE;
        }
        if (nLength < nSize) {
            buffer.resize(nLength);
            directory = CString(buffer);
            return TRUE;
        }
        nSize = nLength;
    }
    return FALSE;
}

CString AbsolutePath(const CString& name) {
    // GetFullPathNameW joins and folds "." and ".." the same way, without
    // asking the file system.
    DWORD nSize = ::GetFullPathNameW(Wide(name.GetString()), 0, nullptr, nullptr);
    while (nSize != 0) {
        std::u16string buffer(nSize, u'\0');
        const DWORD nLength =
            ::GetFullPathNameW(Wide(name.GetString()), nSize, Wide(buffer.data()), nullptr);
        if (nLength == 0) {
            break;
        }
        if (nLength < nSize) {
            buffer.resize(nLength);
            return CString(buffer);
        }
        nSize = nLength;
    }
    return CString();
}
