// The time-outs of "PingTest" and "TestConnect", decided apart from the waits themselves.
#pragma once

#include "cross/util/base/win32.h"

// The template's number of milliseconds: `fallback` for 0 or a negative number, and never more
// than a bound, so that no template can hold the page's thread for ever.
DWORD QxCommandTimeout(long milliseconds, DWORD fallback);
