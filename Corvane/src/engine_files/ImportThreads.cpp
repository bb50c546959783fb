#include "ImportThreads.h"

namespace corvane {

ImportThreads& ImportThreads::Kept() {
  // Ends with the module: its threads are joined then, idle.
  static ImportThreads threads;
  return threads;
}

}  // namespace corvane
