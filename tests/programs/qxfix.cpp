// Plays the agent's fix helper for the client's tests. Each run appends its arguments, as its C
// runtime split them and joined by "|", as one line to the file that QXFIX_LOG names; writes
// "output" to its standard output; and writes the text of QXFIX_RESULT, if set, to its standard
// error, which the client reads as its result file.
#include "cross/util/base/win32.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (const char* log_path = std::getenv("QXFIX_LOG")) {
    if (FILE* log = std::fopen(log_path, "ab")) {
      for (int i = 1; i < argc; ++i) std::fprintf(log, "%s%s", i > 1 ? "|" : "", argv[i]);
      std::fputs("\n", log);
      std::fclose(log);
    }
  }
  std::fputs("output", stdout);
  if (const char* result = std::getenv("QXFIX_RESULT")) std::fputs(result, stderr);
  return 0;
}
