// The encodings of text files, and the names of the users' character sets.
#pragma once

#include "cross/util/system/win32.h"

#include <cstdint>

enum class Encoding : std::uint16_t { kUtf8 = 1, kAnsi = 2, kUtf16 = 3 };

const char* CharsetOfLocale(LCID locale);
inline const char* QxGetUserCharset() { return CharsetOfLocale(GetUserDefaultLCID()); }
