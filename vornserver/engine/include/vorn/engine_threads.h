#pragma once

// How many threads the engine's parallel loops use.
//
// The count is, in order: the value last given to `set_engine_threads`; else
// the environment variable VESK_THREADS (a whole number from 1 to 256, read at
// each call); else the number of CPUs the calling thread may run on (its
// affinity mask, `allowed_cpu_count`), at most 256. Results never
// depend on it: every parallel loop gives the same bits as one thread.

// The thread count in force, at least 1.
int engine_threads();

// Sets the thread count for every later run in this process; 0 returns to
// VESK_THREADS or the allowed CPUs' count. Values are clamped to 0 .. 256.
void set_engine_threads(int count);
