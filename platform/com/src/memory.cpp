/*
 * Provides the task allocator on top of malloc and free.
 */
#include "com/memory.h"

#include <cstdlib>

// malloc(0) may return null, which callers would take for failure.
void* CoTaskMemAlloc(std::size_t cb) { return std::malloc(cb ? cb : 1); }

void CoTaskMemFree(void* pv) { std::free(pv); }
