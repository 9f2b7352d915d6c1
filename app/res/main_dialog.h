// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// The main dialog's template, IDD_MAIN, as data.
#pragma once

#include "app/framework/dialog_template.h"

extern const DialogTemplate g_tmplMainDialog;
