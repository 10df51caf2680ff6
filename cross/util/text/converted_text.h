// Conversions between the ANSI code page, UTF-8 and UTF-16. None of them fails: what can't be
// decoded is skipped, and what the code page lacks becomes its default character.
#pragma once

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

// The length of the sequence that a byte starts; 0 when it starts none.
std::size_t QwUtf8SeqLength(char lead);

// The text after its first sequence or stray byte.
std::string_view QwUtf8Next(std::string_view text);

std::size_t QwUtf8CharCount(std::string_view text);
