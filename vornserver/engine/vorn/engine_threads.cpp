/*
 * Decides how many threads the engine uses and whether it may run AVX-512 code. A count stored by
 * the setter wins; without one, each query reads VESK_THREADS again and falls back to the
 * hardware's count. Wide vectors need both the switch, which starts on, and a processor that
 * reports avx512f. Both settings are relaxed atomics: they pass a value between threads but order
 * no other memory.
 */
#include "vorn/engine_threads.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

constexpr int most_threads = 256;

std::atomic<int> chosen_threads{0};  // 0: not set

int default_threads() {
  if (const char* text = std::getenv("VESK_THREADS"); text && *text) {
    int count = 0;
    const char* end = text + std::strlen(text);
    const auto [stop, error] = std::from_chars(text, end, count);
    // The number must fill the whole text: "8x" and " 8" are refused like 0 or 257.
    if (error == std::errc() && stop == end && count >= 1 && count <= most_threads) return count;
    std::fprintf(stderr,
                 "VESK_THREADS=%s is not a thread count from 1 to %d; using the hardware's\n", text,
                 most_threads);
  }
  const unsigned hardware = std::thread::hardware_concurrency();
  // The library returns 0 when it cannot tell the count; one thread always works.
  return hardware == 0 ? 1 : static_cast<int>(std::min<unsigned>(hardware, most_threads));
}

}  // namespace

int engine_threads() {
  const int chosen = chosen_threads.load(std::memory_order_relaxed);
  return chosen > 0 ? chosen : default_threads();
}

void set_engine_threads(int count) {
  chosen_threads.store(std::clamp(count, 0, most_threads), std::memory_order_relaxed);
}

namespace {

std::atomic<bool> wide_vectors_allowed{true};

bool processor_has_wide_vectors() {
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
  static const bool wide = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") != 0;
  }();
  return wide;
#else
  return false;
#endif
}

}  // namespace

bool engine_wide_vectors() {
  return wide_vectors_allowed.load(std::memory_order_relaxed) && processor_has_wide_vectors();
}

void set_engine_wide_vectors(bool allowed) {
  wide_vectors_allowed.store(allowed, std::memory_order_relaxed);
}
