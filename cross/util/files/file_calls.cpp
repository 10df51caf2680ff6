#include "cross/util/files/file_calls.h"

FileCalls& QwFileCalls() {
  static FileCalls calls;
  return calls;
}
