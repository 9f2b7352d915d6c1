// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// The one application object; the framework starts it.
#include "app/zendrel_app.h"

namespace {

CZendrelApp theApp;

} // namespace
