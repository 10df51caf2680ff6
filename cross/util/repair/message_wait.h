// Waiting on a thread that owns windows, which must go on handling their messages meanwhile.
#pragma once

#include "cross/util/base/win32.h"

// Dispatches the thread's messages for the time given, and returns early when WM_QUIT is next,
// which it leaves in the queue for the caller's own loop.
void QwWaitPumpingMessages(int milliseconds);
