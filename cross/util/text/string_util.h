// Splitting, joining and replacing texts, and reading numbers from them.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "cross/util/text/qx_str.h"

// Every piece between separators, empty ones included.
std::vector<std::string_view> SplitText(std::string_view text, char separator);

// Cuts at any of the separators outside double quotes, and at the quotes themselves. Pieces lose
// their leading blanks, and empty ones are left out. None for a text over 16384 bytes.
std::optional<std::vector<QxStr>> QwSplitQuoted(std::string_view text, std::string_view separators);

template <class Range>
QxStr JoinTexts(Range&& texts, std::string_view separator) {
  QxStr joined;
  std::string_view before;
  for (const auto& text : texts) (joined += std::exchange(before, separator)) += text;
  return joined;
}

enum class Occurrences { kFirst, kAll };

// True when something was replaced. An inserted text is never searched again.
bool QwStrReplace(QxStr& text, std::string_view find, std::string_view replacement,
                  Occurrences occurrences, Case letter_case);

// Reads as atol does: white space, a sign, then digits up to the first other character; 0 when
// there are none. The value wraps around at 32 bits, so an unsigned number survives a cast.
long ParseLong(std::string_view text);
// The same reading, but a number beyond the range of long gives the nearest end of that range, as
// the C runtime's atol does: for a count or a time, where a wrapped number would be another one.
long ParseLongSaturated(std::string_view text);
