// A program for the spawning tests: exits with the code its argument names
// when it was started with a single blank as its first argument, else 99.
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  if (argc != 2 || std::strcmp(argv[0], " ") != 0) return 99;
  return std::atoi(argv[1]);
}
