// Threads that may outlive whoever started them.
#pragma once

#include "cross/util/base/win32.h"

#include <functional>

#include "cross/util/base/handle.h"

// The module that holds this code.
HMODULE ThisModule();

// Runs `work` on a new thread, which holds the module's lock and keeps the DLL mapped to its very
// last instruction. `work` is destroyed on that thread. Empty when no thread could be started.
UniqueHandle StartWorkerThread(std::function<void()> work);

// Waits at most `milliseconds` for the worker to end, dispatching the calling thread's messages
// meanwhile, as a thread that owns windows must. Stops early when WM_QUIT is next, which it leaves
// in the queue for the caller's own loop. True when the worker has ended.
bool WaitForWorker(HANDLE worker, DWORD milliseconds);
