// A child for command tests: "chatter EXIT_CODE TEXT [MILLISECONDS]" writes TEXT to its standard
// output and "error: TEXT" to its standard error, waits, and exits with the code.
#include "cross/util/base/win32.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  std::fputs(argv[2], stdout);
  std::fprintf(stderr, "error: %s", argv[2]);
  std::fflush(nullptr);
  if (argc > 3) Sleep(std::atoi(argv[3]));
  return std::atoi(argv[1]);
}
