// The encodings of text files, and the names of the users' character sets.
#pragma once

#include "cross/util/system/win32.h"

#include <cstdint>

// Stored files and peers use these numbers; any other number means ANSI.
enum class Encoding : std::uint16_t { kUtf8 = 1, kAnsi = 2, kUtf16 = 3 };

constexpr Encoding Normalized(Encoding encoding) {
  return encoding == Encoding::kUtf8 || encoding == Encoding::kUtf16 ? encoding : Encoding::kAnsi;
}

// The encoding of the text files that the system writes and of its URLs: UTF-8, unless the
// context's "Encoding" is "MB".
// TODO: switch to ZkcGetEncoding once the per-thread context is there.
Encoding QxContextEncoding();

const char* CharsetOfLocale(LCID locale);
inline const char* QxGetUserCharset() { return CharsetOfLocale(GetUserDefaultLCID()); }
