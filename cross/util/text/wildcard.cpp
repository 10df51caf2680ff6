#include "cross/util/text/wildcard.h"

namespace {

constexpr unsigned Byte(char ch) { return static_cast<unsigned char>(ch); }

// Reads the code page's tables directly: a scan matches every name it meets, so the steps here
// run more often than anything else in it.
class Matcher {
 public:
  Matcher(std::string_view pattern, Case letter_case)
      : pattern_(pattern), case_(letter_case), code_page_(GetAnsiCodePage()) {}

  // The bytes, 1 or 2, of the character at `index`.
  std::size_t Length(std::string_view text, std::size_t index) const {
    return index + 1 < text.size() && code_page_.lead[Byte(text[index])] ? 2 : 1;
  }

  // Matches the pattern's element at `index`, which is no asterisk, against one character.
  // Returns the index after the element, or kNotFound.
  std::size_t MatchOne(std::size_t index, std::string_view ch) const {
    if (pattern_[index] == '?') return index + 1;
    if (pattern_[index] == '[') return MatchSet(index + 1, ch);
    const std::string_view literal = CharAt(index);
    return Equal(literal, ch) ? index + literal.size() : kNotFound;
  }

 private:
  // Single bytes compare through the case table, as CompareText compares them.
  bool Equal(std::string_view literal, std::string_view ch) const {
    if (literal.size() == 1 && ch.size() == 1) {
      return case_ == Case::kIgnore
                 ? code_page_.lower[Byte(literal[0])] == code_page_.lower[Byte(ch[0])]
                 : literal[0] == ch[0];
    }
    return CompareText(literal, ch, case_) == 0;
  }

  std::string_view CharAt(std::size_t index) const {
    return pattern_.substr(index, Length(pattern_, index));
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
  const AnsiCodePage& code_page_;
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
      const std::string_view ch = text.substr(in_text, matcher.Length(text, in_text));
      in_pattern = matcher.MatchOne(in_pattern, ch);
      in_text += ch.size();
      if (in_pattern != kNotFound) continue;
    }
    if (after_star == kNotFound || star_end == text.size()) return false;
    star_end += matcher.Length(text, star_end);
    in_text = star_end;
    in_pattern = after_star;
    if (captures) captures->back() = text.substr(star_start, star_end - star_start);
  }
  return true;
}
