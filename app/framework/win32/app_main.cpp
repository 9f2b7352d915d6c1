// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// The process's entry on Win32: a Unicode GUI program, started by the framework.
#include "app/framework/win32/win32.h"

int WINAPI wWinMain(HINSTANCE /*hInstance*/, HINSTANCE /*hPrevInstance*/, PWSTR /*pszCmdLine*/,
                    int /*nShowCmd*/) {
    // The program takes no arguments.
    return AfxWinMain(0, nullptr);
}
