#include "cross/util/text/hex.h"

namespace {

constexpr std::string_view kLowerDigits = "0123456789abcdef";
constexpr std::string_view kUpperDigits = "0123456789ABCDEF";

void AppendByte(QxStr& text, std::uint8_t byte, std::string_view digits) {
  text += digits[byte / 16];
  text += digits[byte % 16];
}

}  // namespace

QxStr QwHexDump(ByteView data, HexCount count, std::size_t size) {
  QxStr text = count == HexCount::kWith ? QxStr::Format("%zu - ", data.size()) : QxStr();
  for (const std::uint8_t byte : data) {
    if (text.GetLength() + sizeof "FF " >= size) break;
    AppendByte(text, byte, kUpperDigits);
    text += ' ';
  }
  return text;
}

QxStr QwBytesToHex(ByteView data) {
  QxStr text;
  for (const std::uint8_t byte : data) AppendByte(text, byte, kLowerDigits);
  return text;
}

unsigned QwHexDigitValue(char digit) {
  const std::size_t value = kLowerDigits.find(ToLower(digit));
  return value == kNotFound ? 0 : value;
}

bool IsHexText(std::string_view text) {
  return text.find_first_not_of("0123456789abcdefABCDEF") == kNotFound;
}

std::optional<Bytes> QwHexToBytes(std::string_view hex) {
  if (hex.size() % 2 != 0) return std::nullopt;
  Bytes bytes;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    bytes.push_back(QwHexDigitValue(hex[i]) * 16 + QwHexDigitValue(hex[i + 1]));
  }
  return bytes;
}
