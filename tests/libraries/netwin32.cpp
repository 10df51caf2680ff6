// Plays the NetWare client for identity tests. The environment decides its answers: "NDS_NAME"
// is the caller's distinguished name, and "NDS_FAIL" names the call that fails with 0x8861.
#include "cross/util/base/win32.h"

#include <cstring>

namespace {

constexpr LONG kFailure = 0x8861;
LONG open_contexts = 0;

LONG Answer(const char* function) {
  char failing[64] = {};
  GetEnvironmentVariableA("NDS_FAIL", failing, sizeof failing);
  return std::strcmp(failing, function) == 0 ? kFailure : 0;
}

}  // namespace

extern "C" {

__declspec(dllexport) LONG WINAPI NWDSCreateContextHandle(DWORD* context) {
  if (const LONG status = Answer("NWDSCreateContextHandle")) return status;
  *context = 0x1234;
  ++open_contexts;
  return 0;
}

__declspec(dllexport) LONG WINAPI NWDSGetContext(DWORD, int key, void* value) {
  if (key != 3) return kFailure;
  std::strcpy(static_cast<char*>(value), "O=acme");
  return Answer("NWDSGetContext");
}

__declspec(dllexport) LONG WINAPI NWDSWhoAmI(DWORD, char* name) {
  GetEnvironmentVariableA("NDS_NAME", name, MAX_PATH);
  return Answer("NWDSWhoAmI");
}

__declspec(dllexport) LONG WINAPI NWDSFreeContext(DWORD) {
  --open_contexts;
  return 0;
}

// Contexts made and not freed.
__declspec(dllexport) LONG WINAPI FixtureOpenContexts() { return open_contexts; }

}  // extern "C"
