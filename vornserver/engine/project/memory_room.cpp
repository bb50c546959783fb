/*
 * Checks planned allocations against the machine's memory and reports those that do not fit or
 * have failed. Sizes can come from array_bytes, which saturates on overflow, and messages go to
 * the listing and to the feedback object, either of which may be null.
 */
#include "project/memory_room.h"

#include <unistd.h>

#include <atomic>
#include <cstdint>

#include "feedback/Feedback.h"
#include "project/fault_points.h"
#include "project/listing.h"

namespace {

std::atomic<std::size_t> room_for_tests{0};

// "N bytes" below a megabyte, else whole megabytes rounded up; no locale.
void describe(std::size_t bytes, char* text, std::size_t size) {
  constexpr std::size_t megabyte = std::size_t{1} << 20;
  // 1572864 bytes, one and a half megabytes, print as 2 MB, while exactly 1048576 bytes print as 1
  // MB.
  if (bytes < megabyte)
    std::snprintf(text, size, "%zu bytes", bytes);
  else
    std::snprintf(text, size, "%zu MB", bytes / megabyte + (bytes % megabyte != 0));
}

}  // namespace

std::size_t array_bytes(std::size_t count, std::size_t size) {
  // Dividing first detects the overflow before it happens, and SIZE_MAX then stands for a size too
  // large to express. A size of 0 skips the division and gives 0.
  return size != 0 && count > SIZE_MAX / size ? SIZE_MAX : count * size;
}

std::size_t memory_room() {
  if (const std::size_t room = room_for_tests.load(); room != 0) return room;
  const long pages = sysconf(_SC_PHYS_PAGES), page = sysconf(_SC_PAGESIZE);
  // Without usable figures from the system the room is unlimited, so memory_fits lets the request
  // through.
  if (pages <= 0 || page <= 0) return SIZE_MAX;
  return array_bytes(static_cast<std::size_t>(pages), static_cast<std::size_t>(page));
}

void set_memory_room(std::size_t bytes) { room_for_tests.store(bytes); }

// Formats into fixed buffers: the report must not need the memory that ran out.
void report_out_of_memory(std::FILE* listing, Feedback* feedback, const char* what,
                          std::size_t bytes) {
  char size[40], line[300];
  if (bytes != 0) {
    describe(bytes, size, sizeof size);
    std::snprintf(line, sizeof line, "Out of memory: %s could not get %s", what, size);
  } else {
    std::snprintf(line, sizeof line, "Out of memory: %s", what);
  }
  listing_printf(listing, "\n*** %s ***\n", line);
  // Flushed at once so that the line is in the file even if the process ends abnormally
  // afterwards.
  if (listing) std::fflush(listing);
  if (feedback) feedback->feedback(line);
}

void report_allocation_failure(std::FILE* listing, Feedback* feedback, const char* what,
                               const std::bad_alloc& failure) {
  const auto* sized = dynamic_cast<const allocation_failure*>(&failure);
  // A plain bad_alloc carries no size, so 0 is passed and the message leaves the amount out.
  report_out_of_memory(listing, feedback, sized && sized->array() ? sized->array() : what,
                       sized ? sized->bytes() : 0);
}

bool memory_fits(std::FILE* listing, Feedback* feedback, const char* what, std::size_t bytes) {
  const std::size_t room = memory_room();
  if (bytes <= room) return true;
  char size[40], machine[40], line[300];
  describe(bytes, size, sizeof size);
  describe(room, machine, sizeof machine);
  std::snprintf(line, sizeof line, "Not enough memory: %s needs %s, the machine has %s", what,
                size, machine);
  listing_printf(listing, "\n*** %s ***\n", line);
  if (listing) std::fflush(listing);
  if (feedback) feedback->feedback(line);
  return false;
}
