#pragma once

#include <array>
#include <mutex>

#include "threads/kept_thread.h"

namespace corvane {

// The import's reading and making threads, kept for the module's life so that
// every import meets the memory the one before it freed in their arenas. One
// import at a time has them: `inUse` is held while they run its stages.
struct ImportThreads {
  std::mutex inUse;
  threads::KeptThread reader;
  std::array<threads::KeptThread, 3> makers;

  static ImportThreads& Kept();
};

}  // namespace corvane
