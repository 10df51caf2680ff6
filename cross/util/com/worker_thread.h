// Threads that may outlive whoever started them.
#pragma once

#include "cross/util/system/win32.h"

#include <functional>

#include "cross/util/system/handle.h"

// The module that holds this code.
HMODULE ThisModule();

// Runs `work` on a new thread, which holds the module's lock and keeps the DLL mapped to its very
// last instruction. `work` is destroyed on that thread. Empty when no thread could be started.
UniqueHandle StartWorkerThread(std::function<void()> work);
