/*
 * Reads and sets the calling thread's CPU affinity through glibc's dynamically sized CPU sets.
 * Both queries share one helper that finds a set size the kernel accepts; they differ in what they
 * do when it fails.
 */
#include "threads/allowed_cpus.h"

#include <pthread.h>
#include <sched.h>

#include <cerrno>

#include <algorithm>
#include <thread>

namespace {

// The calling thread's mask, in sets large enough for the kernel's CPU
// count, which may exceed CPU_SETSIZE; calls `use(set, bytes, cpus)`.
// False when it cannot be read.
template <class Use>
bool with_affinity_mask(Use use) {
  for (int cpus = CPU_SETSIZE; cpus <= (1 << 20); cpus *= 2) {
    const std::size_t bytes = CPU_ALLOC_SIZE(cpus);
    std::vector<unsigned char> storage(bytes);
    auto* set = reinterpret_cast<cpu_set_t*>(storage.data());
    if (sched_getaffinity(0, bytes, set) == 0) {
      use(*set, bytes, cpus);
      return true;
    }
    // EINVAL means the set is too small for the kernel, so the size doubles, from 1024 to 2048 and
    // so on; another error would not go away with size.
    if (errno != EINVAL) break;
  }
  return false;
}

}  // namespace

int allowed_cpu_count() {
  int count = 0;
  if (with_affinity_mask([&](const cpu_set_t& set, std::size_t bytes, int) { count = CPU_COUNT_S(bytes, &set); }))
    return std::max(1, count);
  // hardware_concurrency may return 0 when the count is unknown.
  return std::max(1u, std::thread::hardware_concurrency());
}

std::vector<int> allowed_cpus() {
  std::vector<int> cpus;
  with_affinity_mask([&](const cpu_set_t& set, std::size_t bytes, int count) {
    for (int cpu = 0; cpu < count; ++cpu)
      if (CPU_ISSET_S(static_cast<std::size_t>(cpu), bytes, &set)) cpus.push_back(cpu);
  });
  return cpus;
}

bool keep_thread_on_cpu(int cpu) {
  if (cpu < 0) return false;
  // CPU n is bit n, so the set needs n + 1 bits; the vector starts zeroed, leaving this CPU alone
  // in it.
  const std::size_t bytes = CPU_ALLOC_SIZE(cpu + 1);
  std::vector<unsigned char> storage(bytes);
  auto* set = reinterpret_cast<cpu_set_t*>(storage.data());
  CPU_SET_S(static_cast<std::size_t>(cpu), bytes, set);
  return pthread_setaffinity_np(pthread_self(), bytes, set) == 0;
}
