// Plays the VINES client for identity tests: the user is the environment's "VNS_NAME", and the
// status is "VNS_STATUS", of which only the low 16 bits count.
#include "cross/util/base/win32.h"

#include <cstdlib>

extern "C" __declspec(dllexport) DWORD WINAPI VnsGetUserName(char* name) {
  GetEnvironmentVariableA("VNS_NAME", name, 64);
  char status[16] = "0";
  GetEnvironmentVariableA("VNS_STATUS", status, sizeof status);
  return std::strtoul(status, nullptr, 0);
}
