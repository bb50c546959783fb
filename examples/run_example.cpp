// The README's main job: runs the bundled example.
#include <cstdio>

#include "feedback/Feedback.h"

int main() {
  std::printf("%s\n", feedback::versionLine().c_str());
  std::printf("The adjustment engine is not built yet: there is no network to adjust.\n");
  return 0;
}
