// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// How many processors this process may run on, and the processor time a
// thread has used, behind one small facade.
#pragma once

#include <chrono>

// The processors the process may be scheduled on (its affinity mask), at
// least 1. Under `taskset -c 0,1` this is 2 on any machine.
unsigned ProcessorsAvailable();

// The processor time, user and system, that the calling thread has used so
// far. Against a clock around the same work it tells a read that waited on
// the file system (wall time far above this) from one that computed.
std::chrono::nanoseconds ThreadCpuTime();
// The step by which the processor time advances: next to nothing on Linux,
// the scheduler's tick (15.625 ms) on Windows, where only sums over many
// reads tell anything.
std::chrono::nanoseconds ThreadCpuTimeGrain();
