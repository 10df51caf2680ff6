#include "cross/util/text/string_util.h"

#include <algorithm>
#include <limits>

namespace {

constexpr std::size_t kMaxQuotedTextLength = 16384;

}  // namespace

std::vector<std::string_view> SplitText(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  for (std::size_t end; (end = FindChar(text, separator)) != kNotFound;) {
    pieces.push_back(text.substr(0, end));
    text.remove_prefix(end + 1);
  }
  pieces.push_back(text);
  return pieces;
}

std::optional<std::vector<QxStr>> QwSplitQuoted(std::string_view text,
                                                std::string_view separators) {
  if (text.size() > kMaxQuotedTextLength) return std::nullopt;
  std::vector<QxStr> pieces;
  std::size_t start = 0;
  const auto end_piece = [&](std::size_t end) {
    const std::string_view piece = QwStrTrimLeft(text.substr(start, end - start));
    if (!piece.empty()) pieces.emplace_back(piece);
    start = end + 1;
  };
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); i += CharLength(text, i)) {
    if (text[i] == '"') {
      quoted = !quoted;
      end_piece(i);
    } else if (!quoted && QwStrFindNoCase(separators, text.substr(i, 1)) != kNotFound) {
      end_piece(i);
    }
  }
  end_piece(text.size());
  return pieces;
}

bool QwStrReplace(QxStr& text, std::string_view find, std::string_view replacement,
                  Occurrences occurrences, Case letter_case) {
  std::size_t hit = find.empty() ? kNotFound : FindText(text, find, letter_case);
  if (hit == kNotFound) return false;
  QxStr result;
  std::size_t copied = 0;
  while (hit != kNotFound) {
    result += text.View().substr(copied, hit - copied);
    result += replacement;
    copied = hit + find.size();
    hit = occurrences == Occurrences::kAll ? FindText(text, find, letter_case, copied) : kNotFound;
  }
  result += text.View().substr(copied);
  text = std::move(result);
  return true;
}

namespace {

struct ReadNumber {
  bool negative = false;
  std::string_view digits;
};

ReadNumber ReadSignAndDigits(std::string_view text) {
  text.remove_prefix(std::min(text.find_first_not_of(" \t\n\v\f\r"), text.size()));
  const bool negative = text.starts_with('-');
  if (negative || text.starts_with('+')) text.remove_prefix(1);
  return {negative, text.substr(0, text.find_first_not_of("0123456789"))};
}

}  // namespace

long ParseLong(std::string_view text) {
  const ReadNumber number = ReadSignAndDigits(text);
  unsigned long value = 0;
  for (const char digit : number.digits) value = value * 10 + (digit - '0');
  return static_cast<long>(number.negative ? 0 - value : value);
}

long ParseLongSaturated(std::string_view text) {
  const ReadNumber number = ReadSignAndDigits(text);
  // The magnitude of the range's negative end is one more than that of its positive end.
  const unsigned long long bound =
      number.negative ? 0ULL - std::numeric_limits<long>::min() : std::numeric_limits<long>::max();
  unsigned long long value = 0;
  for (const char digit : number.digits) {
    value = std::min(value * 10 + (digit - '0'), bound);
  }
  return number.negative ? static_cast<long>(0 - value) : static_cast<long>(value);
}
