// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// How many processors this process may run on, behind one small facade.
#pragma once

// The processors the process may be scheduled on (its affinity mask), at
// least 1. Under `taskset -c 0,1` this is 2 on any machine.
unsigned ProcessorsAvailable();
