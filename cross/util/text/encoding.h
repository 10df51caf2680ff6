// The encodings of text files, and the names of the users' character sets.
#pragma once

#include "cross/util/base/win32.h"

#include <cstdint>

// Stored files and peers use these numbers; any other number means ANSI.
enum class Encoding : std::uint16_t { kUtf8 = 1, kAnsi = 2, kUtf16 = 3 };

constexpr Encoding Normalized(Encoding encoding) {
  return encoding == Encoding::kUtf8 || encoding == Encoding::kUtf16 ? encoding : Encoding::kAnsi;
}

const char* CharsetOfLocale(LCID locale);
inline const char* QxGetUserCharset() { return CharsetOfLocale(GetUserDefaultLCID()); }
