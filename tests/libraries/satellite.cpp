// Plays a language satellite, whose code must never run: the control reads only its string table.
// Where its code runs after all, it leaves a mark in the process's environment.
#include "cross/util/base/win32.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, void*) {
  if (reason == DLL_PROCESS_ATTACH) SetEnvironmentVariableA("QX_SATELLITE_RAN", "1");
  return TRUE;
}
