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
