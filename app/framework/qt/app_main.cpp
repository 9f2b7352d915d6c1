// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// The process's entry: hands the program's arguments to the framework's start-up.
#include "app/framework/win_app.h"

int main(int argc, char** argv) {
    return AfxWinMain(argc, argv);
}
