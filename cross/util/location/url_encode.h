// Escaping text for URLs.
#pragma once

#include <string_view>

#include "cross/util/text/encoding.h"
#include "cross/util/text/qx_str.h"

// Letters and digits are never escaped, and characters outside these classes always are.
enum UrlEscape : unsigned {
  kUrlEscapeReserved = 1,  // & / : ; = ? @
  kUrlEscapeMarks = 2,     // $ - _ . + ! * ' ( ) ,
};

bool QwUrlIsReserved(char ch);
bool QwUrlIsMark(char ch);
bool QwUrlNeedsEscape(char ch, unsigned escape);

// Writes "%xx" with lower-case digits for each escaped byte. In UTF-8, the usual encoding, the
// text is converted first and every byte from 0x80 up is escaped; in ANSI every byte of a
// character from 0x80 up, and both bytes of a double-byte character, are.
QxStr QwUrlEncodeEx(std::string_view text, unsigned escape, Encoding encoding);
// In the context's encoding.
QxStr QwUrlEncodeEx(std::string_view text, unsigned escape);

enum class Reserved { kKeep, kEscape };

// Marks are always escaped.
inline QxStr QwUrlEncode(std::string_view text, Reserved reserved) {
  return QwUrlEncodeEx(
      text, reserved == Reserved::kEscape ? kUrlEscapeReserved | kUrlEscapeMarks : kUrlEscapeMarks);
}
