// Plays the agent's key library for the repair service's encrypted messages: it gives sixteen
// bytes of key material of its own.
#include "cross/util/base/win32.h"

extern "C" __declspec(dllexport) void WINAPI GetEncryptKey(unsigned char* key) {
  for (int i = 0; i < 16; ++i) key[i] = static_cast<unsigned char>(0xA0 + 3 * i);
}
