#pragma once

// How many threads the engine's parallel loops use, and how wide its vector
// tiles are.
//
// The count is, in order: the value last given to `set_engine_threads`; else
// the environment variable VESK_THREADS (a whole number from 1 to 256, read at
// each call); else the hardware's thread count (1 when unknown). Results never
// depend on it: every parallel loop gives the same bits as one thread.

// The thread count in force, at least 1.
int engine_threads();

// Sets the thread count for every later run in this process; 0 returns to
// VESK_THREADS or the hardware's count. Values are clamped to 0 .. 256.
void set_engine_threads(int count);

// Whether the solvers size their vector tiles for the 32 vector registers of
// AVX-512: true when the processor has them, unless `set_engine_wide_vectors`
// held the solvers to the tiles for 16 registers. Results never depend on it.
bool engine_wide_vectors();

// Allows (the default) or forbids the wide tiles for every later run in this
// process.
void set_engine_wide_vectors(bool allowed);
