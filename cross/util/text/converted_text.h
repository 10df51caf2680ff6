// Conversions between the ANSI code page, UTF-8 and UTF-16. None of them fails: what can't be
// decoded is skipped, and what the code page lacks becomes its default character.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "cross/util/text/qx_str.h"

namespace QwConvertedText {

QxStr AnsiFromWide(std::wstring_view text);
std::wstring WideFromAnsi(std::string_view text);

// A lone surrogate becomes U+FFFD.
std::string Utf8FromWide(std::wstring_view text);
// A sequence that the end of the text cuts off ends the conversion.
std::wstring WideFromUtf8(std::string_view text);

std::string Utf8FromAnsi(std::string_view text);
QxStr AnsiFromUtf8(std::string_view text);

}  // namespace QwConvertedText

// By byte: how many bytes a walk steps over (1 past a byte that starts nothing), and the length of
// the sequence that the byte starts (0 for none). Both give 0 for the terminator.
inline constexpr std::array<int, 256> QwUtf8SkipTable = [] {
  std::array<int, 256> table{};
  for (unsigned byte = 1; byte < table.size(); ++byte) {
    table[byte] = byte < 0xC0 || byte >= 0xFE ? 1
                  : byte < 0xE0               ? 2
                  : byte < 0xF0               ? 3
                  : byte < 0xF8               ? 4
                  : byte < 0xFC               ? 5
                                              : 6;
  }
  return table;
}();
inline constexpr std::array<int, 256> QwUtf8LengthTable = [] {
  std::array<int, 256> table = QwUtf8SkipTable;
  for (unsigned byte = 0x80; byte < 0xC0; ++byte) table[byte] = 0;
  table[0xFE] = table[0xFF] = 0;
  return table;
}();

inline std::size_t QwUtf8SeqLength(char lead) {
  return QwUtf8LengthTable[static_cast<unsigned char>(lead)];
}

// The bytes before the terminator.
inline std::size_t QwUtf8ByteCount(const char* text) {
  return text ? std::char_traits<char>::length(text) : 0;
}

// The text after its first sequence or stray byte.
std::string_view QwUtf8Next(std::string_view text);

std::size_t QwUtf8CharCount(std::string_view text);
