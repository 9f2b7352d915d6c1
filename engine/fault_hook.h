// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// The directory listing's test fault hook, kept once for every platform's listing.
#pragma once

#include <memory>

#include "engine/dir_search.h"

// The hook set by CDirSearch::SetFaultHookForTesting, or null. Safe from
// any thread at any time: a listing takes the hook once, on Open, and keeps
// that one to its end, even if another is set meanwhile.
std::shared_ptr<const CDirSearch::FaultHook> CurrentFaultHook();
