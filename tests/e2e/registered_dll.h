// The built DLL registered as an installer would register it, for the scripts of one test.
#pragma once

#include "tests/support/child_process.h"

// The 32-bit regsvr32 on the built DLL, with its options, such as "/s" or "/u /s".
ChildResult RunRegsvr32(const char* options);

class RegisteredDll {
 public:
  RegisteredDll();
  RegisteredDll(const RegisteredDll&) = delete;
  ~RegisteredDll();
};
