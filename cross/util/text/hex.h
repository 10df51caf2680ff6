// Bytes as hexadecimal text, and back.
#pragma once

#include <optional>
#include <string_view>

#include "cross/util/base/bytes.h"
#include "cross/util/text/qx_str.h"

enum class HexCount { kWithout, kWith };

// "0A FF ", or with the count "2 - 0A FF ". Stops while the text is still below `size` bytes.
QxStr QwHexDump(ByteView data, HexCount count = HexCount::kWithout, std::size_t size = kNotFound);

// "0aff".
QxStr QwBytesToHex(ByteView data);

// 0 for a character that is no hexadecimal digit.
unsigned QwHexDigitValue(char digit);

bool IsHexText(std::string_view text);

// None for a text of odd length. Other characters count as 0: ask IsHexText where that matters.
std::optional<Bytes> QwHexToBytes(std::string_view hex);
