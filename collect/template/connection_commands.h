// The time-outs of "PingTest" and "TestConnect", decided apart from the waits themselves.
#pragma once

#include "cross/util/base/win32.h"

#include <string_view>

// The template's field of milliseconds: `fallback` for none, 0 or a negative number, and never
// more than a bound, however large the number written, so that no template can hold the page's
// thread for ever.
DWORD QxCommandTimeout(std::string_view field, DWORD fallback);
