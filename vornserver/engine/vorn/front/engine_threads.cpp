/*
 * Answers how many threads the engine uses: a count stored by the setter, else VESK_THREADS when
 * it is a plain number from 1 to 256, else the CPUs the process may run on, capped at 256. While
 * no count is stored, the environment is read again on each query.
 */
#include "vorn/engine_threads.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "threads/allowed_cpus.h"

namespace {

constexpr int most_threads = 256;

std::atomic<int> chosen_threads{0};  // 0: not set

int default_threads() {
  if (const char* text = std::getenv("VESK_THREADS"); text && *text) {
    int count = 0;
    const char* end = text + std::strlen(text);
    const auto [stop, error] = std::from_chars(text, end, count);
    if (error == std::errc() && stop == end && count >= 1 && count <= most_threads) return count;
    std::fprintf(stderr,
                 "VESK_THREADS=%s is not a thread count from 1 to %d; using the CPUs the process "
                 "may run on\n",
                 text, most_threads);
  }
  return std::min(allowed_cpu_count(), most_threads);
}

}  // namespace

int engine_threads() {
  const int chosen = chosen_threads.load(std::memory_order_relaxed);
  return chosen > 0 ? chosen : default_threads();
}

void set_engine_threads(int count) {
  // A negative count becomes 0, which brings the default back; 1000 becomes 256.
  chosen_threads.store(std::clamp(count, 0, most_threads), std::memory_order_relaxed);
}
