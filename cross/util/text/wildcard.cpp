#include "cross/util/text/wildcard.h"

namespace {

class Matcher {
 public:
  Matcher(std::string_view pattern, Case letter_case) : pattern_(pattern), case_(letter_case) {}

  // Matches the pattern's element at `index`, which is no asterisk, against one character.
  // Returns the index after the element, or kNotFound.
  std::size_t MatchOne(std::size_t index, std::string_view ch) const {
    if (pattern_[index] == '?') return index + 1;
    if (pattern_[index] == '[') return MatchSet(index + 1, ch);
    const std::string_view literal = CharAt(index);
    // Most characters are single bytes, which the case table alone compares.
    if (literal.size() == 1 && ch.size() == 1) {
      const bool same =
          case_ == Case::kIgnore ? ToLower(literal[0]) == ToLower(ch[0]) : literal[0] == ch[0];
      return same ? index + 1 : kNotFound;
    }
    return CompareText(literal, ch, case_) == 0 ? index + literal.size() : kNotFound;
  }

 private:
  std::string_view CharAt(std::size_t index) const {
    return pattern_.substr(index, CharLength(pattern_, index));
  }

  std::size_t MatchSet(std::size_t index, std::string_view ch) const {
    const std::size_t end = FindChar(pattern_, ']', index);
    if (end == kNotFound) return kNotFound;
    for (std::string_view previous; index < end; index += previous.size()) {
      std::string_view low = CharAt(index);
      if (low == "-") {
        if (previous.empty() || ++index == end) return kNotFound;
        low = previous;
      }
      previous = CharAt(index);
      if (CompareText(low, ch, case_) <= 0 && CompareText(ch, previous, case_) <= 0) return end + 1;
    }
    return kNotFound;
  }

  std::string_view pattern_;
  Case case_;
};

}  // namespace

// Every other element takes exactly one character, so only the latest asterisk ever has to grow.
bool QxWildcardMatch(std::string_view text, std::string_view pattern, Case letter_case,
                     std::vector<std::string_view>* captures) {
  const Matcher matcher(pattern, letter_case);
  std::size_t in_text = 0;
  std::size_t in_pattern = 0;
  std::size_t after_star = kNotFound;
  std::size_t star_start = 0;
  std::size_t star_end = 0;
  if (captures) captures->clear();

  while (in_text < text.size() || in_pattern < pattern.size()) {
    if (in_pattern < pattern.size() && pattern[in_pattern] == '*') {
      after_star = ++in_pattern;
      star_start = star_end = in_text;
      if (captures) captures->emplace_back();
      continue;
    }
    if (in_pattern < pattern.size() && in_text < text.size()) {
      const std::string_view ch = text.substr(in_text, CharLength(text, in_text));
      in_pattern = matcher.MatchOne(in_pattern, ch);
      in_text += ch.size();
      if (in_pattern != kNotFound) continue;
    }
    if (after_star == kNotFound || star_end == text.size()) return false;
    star_end += CharLength(text, star_end);
    in_text = star_end;
    in_pattern = after_star;
    if (captures) captures->back() = text.substr(star_start, star_end - star_start);
  }
  return true;
}
