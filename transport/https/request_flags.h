// The flags with which each thread opens its HTTPS requests. A script may let the responses of
// its own thread be cached.
#pragma once

#include "cross/util/base/win32.h"

#include <wininet.h>

inline constexpr DWORD kDefaultHttpsRequestFlags =
    INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_SECURE;

// The calling thread's flags, or the default when it never set any; true when it did. Entries
// stay until the process ends, so a reused thread id finds its predecessor's.
bool QxGetHttpsRequestFlags(DWORD& flags);
void QxSetHttpsRequestFlags(DWORD flags);

// Whether the calling thread's HTTPS responses may go into the cache.
void QxSetHttpsCacheWrite(bool allowed);
