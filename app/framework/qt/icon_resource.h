// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// What an HICON points at: a Qt icon, shared by the framework's own files.
#pragma once

#include <QIcon>

struct HICON__ {
    QIcon icon;
};
