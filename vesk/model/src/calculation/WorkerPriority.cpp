#include "WorkerPriority.h"

#include <algorithm>
#include <cerrno>
#include <string>
#include <system_error>

#include <sys/resource.h>
#include <unistd.h>

#include "shared/util_trace.h"

namespace vesk {
namespace {

// Linux gives every thread a nice value of its own, which setpriority sets
// when given the thread's id. Normal is the nice value of the process's main
// thread, where the user interface runs; below normal is five steps weaker
// (about a third of its processor share), lowest the weakest there is, 19.
// An unprivileged thread may raise its nice value but never lower it again.
constexpr int belowNormalSteps = 5;
constexpr int lowestNice = 19;

// The thread's nice value; false when it cannot be read (-1 is a nice value
// too, so errno tells).
bool NiceOf(id_t threadId, int& nice) {
  errno = 0;
  nice = getpriority(PRIO_PROCESS, threadId);
  return nice != -1 || errno == 0;
}

}  // namespace

int CurrentThreadId() { return static_cast<int>(gettid()); }

void LowerThreadPriority(int threadId, WorkerPriority priority) {
  int current = 0;
  int normal = 0;
  bool lowered = NiceOf(static_cast<id_t>(threadId), current) &&
                 NiceOf(static_cast<id_t>(getpid()), normal);
  if (lowered) {
    const int wanted = priority == WorkerPriority::lowest
                           ? lowestNice
                           : std::min(normal + belowNormalSteps, lowestNice);
    lowered = wanted <= current || setpriority(PRIO_PROCESS, static_cast<id_t>(threadId), wanted) == 0;
  }
  if (lowered) return;
  const std::string reason = std::generic_category().message(errno);
  DebugOutput("worker thread " + std::to_string(threadId) + " not lowered: " + reason + "\n");
}

}  // namespace vesk
