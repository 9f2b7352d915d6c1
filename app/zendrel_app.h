// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// CZendrelApp: starts Zendrel, runs its dialog, and ends the process with it.
#pragma once

#include <span>

#include "app/framework/win_app.h"

// InitInstance runs the main dialog modally and returns FALSE, so the
// process ends when the dialog closes; there is no event loop of our own.
// Its name, the caption of every error box, is "Zendrel" whatever the
// executable is called ("zendrel" on Linux).
class CZendrelApp : public CWinApp {
public:
    CZendrelApp() : CWinApp(u"Zendrel") {}

    BOOL InitInstance() override;

protected:
    std::span<const CommandEntry> GetCommandMap() const override;
};
