#include "control/command/command_lock.h"

#include <objbase.h>

CommandLock::CommandLock() : mutex_(CreateMutexA(nullptr, FALSE, nullptr)) {}

CommandLock::Hold::Hold(CommandLock& lock) : lock_(lock) {
  const HANDLE mutex = lock_.mutex_.Get();
  const DWORD now = WaitForSingleObject(mutex, 0);
  if (now != WAIT_OBJECT_0 && now != WAIT_ABANDONED) {
    DWORD index = 0;
    // Outside an apartment there is nothing to serve, and a plain wait will do.
    if (FAILED(CoWaitForMultipleHandles(0, INFINITE, 1, const_cast<HANDLE*>(&mutex), &index))) {
      WaitForSingleObject(mutex, INFINITE);
    }
  }
  nested_ = lock_.depth_++ > 0;
}

CommandLock::Hold::~Hold() {
  --lock_.depth_;
  ReleaseMutex(lock_.mutex_.Get());
}
