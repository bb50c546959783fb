#pragma once

// Room for the engine's dense arrays, whose size is known before they are
// allocated: an array larger than the machine's memory is refused with a
// message instead of being tried.

#include <cstddef>
#include <cstdio>
#include <new>

class Feedback;

// Bytes of `count` elements of `size` bytes; SIZE_MAX when that overflows.
std::size_t array_bytes(std::size_t count, std::size_t size);
// The machine's physical memory, or the limit set for tests.
std::size_t memory_room();
// Test hook: pretends the machine has `bytes` of memory (0: the real figure).
void set_memory_room(std::size_t bytes);

// Writes "Out of memory" lines naming `what` and the bytes it wanted (0:
// not known) to the listing (may be null) and the feedback (may be null).
void report_out_of_memory(std::FILE* listing, Feedback* feedback, const char* what,
                          std::size_t bytes);
// Reports `failure` as report_out_of_memory does, naming the array and size an
// allocation_failure carries, else `what` and an unknown size.
void report_allocation_failure(std::FILE* listing, Feedback* feedback, const char* what,
                               const std::bad_alloc& failure);
// True when `bytes` fit into memory_room(); otherwise reports that `what`
// cannot fit and returns false.
bool memory_fits(std::FILE* listing, Feedback* feedback, const char* what, std::size_t bytes);
