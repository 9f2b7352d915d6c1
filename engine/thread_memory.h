// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT

// How much address space the C library's allocator sets aside for each thread, behind one facade.
#pragma once

// The program's allocator policy, set once at its start before any thread:
// the engine never calls it, as the heap is the whole process's. It bounds
// the allocator's per-thread reservations, so that more threads do not
// multiply the address space a walk needs: on Linux the C library gives each
// new thread an arena of its own, 64 MiB of address space apiece, up to eight
// per processor. WorkersThatFit counts the arenas as this bound leaves them.
// Safe to call from any thread, any number of times; only the first call acts.
//
//   int main() { BoundThreadArenas(); ... }   // zendrel-scan, and the dialog's InitInstance
void BoundThreadArenas();

// How many of workers to start so that their stacks and arenas take at most
// half of an address-space limit (RLIMIT_AS), leaving the rest to the walk,
// which goes on alone when even one would not fit; workers itself when no
// limit is set (or on Windows, where a thread reserves only its stack).
//
//   WorkersThatFit(255) == 255 without a limit, 0 under `ulimit -v 98304`
unsigned WorkersThatFit(unsigned workers);
