// The time-out of "TestConnect", decided apart from the wait itself.
#pragma once

#include "cross/util/system/win32.h"

// The template's number of milliseconds: the default for 0 or a negative number, and never more
// than a bound, so that no template can hold the page's thread for ever.
DWORD QxConnectTimeout(long milliseconds);
