#include "cross/util/location/url_encode.h"

#include <string>

#include "cross/util/config/context.h"
#include "cross/util/text/converted_text.h"
#include "cross/util/text/multibyte.h"

namespace {

constexpr std::string_view kReserved = "&/:;=?@";
constexpr std::string_view kMarks = "$-_.+!*'(),";
constexpr std::string_view kHexDigits = "0123456789abcdef";

bool IsAsciiAlphanumeric(char ch) {
  return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9');
}

void AppendEscaped(QxStr& out, char byte) {
  const unsigned value = static_cast<unsigned char>(byte);
  out += '%';
  out += kHexDigits[value / 16];
  out += kHexDigits[value % 16];
}

void AppendByte(QxStr& out, char byte, unsigned escape) {
  if (static_cast<unsigned char>(byte) >= 0x80 || QwUrlNeedsEscape(byte, escape)) {
    AppendEscaped(out, byte);
  } else {
    out += byte;
  }
}

}  // namespace

bool QwUrlIsReserved(char ch) { return ch != '\0' && kReserved.find(ch) != kNotFound; }
bool QwUrlIsMark(char ch) { return ch != '\0' && kMarks.find(ch) != kNotFound; }

bool QwUrlNeedsEscape(char ch, unsigned escape) {
  if (IsAsciiAlphanumeric(ch)) return false;
  if (QwUrlIsReserved(ch)) return escape & kUrlEscapeReserved;
  if (QwUrlIsMark(ch)) return escape & kUrlEscapeMarks;
  return true;
}

QxStr QwUrlEncodeEx(std::string_view text, unsigned escape, Encoding encoding) {
  QxStr out;
  if (Normalized(encoding) == Encoding::kUtf8) {
    for (const char byte : QwConvertedText::Utf8FromAnsi(text)) AppendByte(out, byte, escape);
    return out;
  }
  for (std::size_t i = 0; i < text.size(); i += CharLength(text, i)) {
    if (CharLength(text, i) == 2) {
      AppendEscaped(out, text[i]);
      AppendEscaped(out, text[i + 1]);
    } else {
      AppendByte(out, text[i], escape);
    }
  }
  return out;
}

QxStr QwUrlEncodeEx(std::string_view text, unsigned escape) {
  return QwUrlEncodeEx(text, escape, ZkcGetEncoding());
}
