#include "cross/util/text/multibyte.h"

#include "cross/util/base/win32.h"

#include <array>

namespace {

constexpr unsigned Byte(char ch) { return static_cast<unsigned char>(ch); }

using CaseTable = std::array<char, 256>;

void ChangeCase(std::span<char> text, const CaseTable& table, decltype(CharLowerBuffA)* change) {
  const std::string_view view(text.data(), text.size());
  for (std::size_t i = 0; i < text.size(); i += CharLength(view, i)) {
    if (CharLength(view, i) == 1) {
      text[i] = table[Byte(text[i])];
    } else {
      change(&text[i], 2);
    }
  }
}

// The character at `index` as one number, moving `index` past it.
unsigned TakeChar(const AnsiCodePage& ansi, std::string_view text, std::size_t& index,
                  Case letter_case) {
  const char first = text[index++];
  if (!ansi.lead[Byte(first)] || index == text.size()) {
    return Byte(letter_case == Case::kIgnore ? ansi.lower[Byte(first)] : first);
  }
  char pair[] = {first, text[index++]};
  if (letter_case == Case::kIgnore) CharLowerBuffA(pair, 2);
  return Byte(pair[0]) << 8 | Byte(pair[1]);
}

bool IsCharStart(std::string_view text, std::size_t index) {
  return CutToLength(text, index).size() == index;
}

}  // namespace

AnsiCodePage::AnsiCodePage() {
  for (unsigned byte = 0; byte < lead.size(); ++byte) {
    lead[byte] = IsDBCSLeadByte(static_cast<BYTE>(byte));
    double_byte |= lead[byte];
    lower[byte] = upper[byte] = static_cast<char>(byte);
    if (lead[byte]) continue;
    if (IsCharUpperA(lower[byte])) CharLowerBuffA(&lower[byte], 1);
    if (IsCharLowerA(upper[byte])) CharUpperBuffA(&upper[byte], 1);
    // A letter whose other case the code page lacks stays as it is.
    if (!IsCharLowerA(lower[byte])) lower[byte] = static_cast<char>(byte);
    if (!IsCharUpperA(upper[byte])) upper[byte] = static_cast<char>(byte);
  }
}

const AnsiCodePage& GetAnsiCodePage() {
  static const AnsiCodePage code_page;
  return code_page;
}

bool IsAscii(std::string_view text) {
  unsigned bits = 0;
  for (const char ch : text) bits |= Byte(ch);
  return bits < 0x80;
}

bool IsLeadByte(char byte) { return GetAnsiCodePage().lead[Byte(byte)]; }

std::size_t CharLength(std::string_view text, std::size_t index) {
  return index + 1 < text.size() && IsLeadByte(text[index]) ? 2 : 1;
}

bool EndsWithLeadByte(std::string_view text) {
  // Whatever precedes a run of possible lead bytes ends a character, so the run pairs up.
  std::size_t run = 0;
  while (run < text.size() && IsLeadByte(text[text.size() - 1 - run])) ++run;
  return run % 2 == 1;
}

std::string_view CutToLength(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return text;
  text = text.substr(0, limit);
  return EndsWithLeadByte(text) ? text.substr(0, limit - 1) : text;
}

char ToLower(char single_byte) { return GetAnsiCodePage().lower[Byte(single_byte)]; }
void MakeLower(std::span<char> text) { ChangeCase(text, GetAnsiCodePage().lower, CharLowerBuffA); }
void MakeUpper(std::span<char> text) { ChangeCase(text, GetAnsiCodePage().upper, CharUpperBuffA); }

int CompareText(std::string_view a, std::string_view b, Case letter_case) {
  const AnsiCodePage& ansi = GetAnsiCodePage();
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size() && j < b.size()) {
    const unsigned left = TakeChar(ansi, a, i, letter_case);
    const unsigned right = TakeChar(ansi, b, j, letter_case);
    if (left != right) return left < right ? -1 : 1;
  }
  return (i < a.size()) - (j < b.size());
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && CompareText(a, b, Case::kIgnore) == 0;
}

std::size_t FindChar(std::string_view text, char ch, std::size_t from) {
  if (!GetAnsiCodePage().double_byte) return text.find(ch, from);
  for (std::size_t i = from; i < text.size(); i += CharLength(text, i)) {
    if (text[i] == ch) return i;
  }
  return kNotFound;
}

std::size_t FindLastChar(std::string_view text, char ch) {
  for (std::size_t i = text.size(); i-- > 0;) {
    if (text[i] == ch && IsCharStart(text, i)) return i;
  }
  return kNotFound;
}

std::size_t FindText(std::string_view text, std::string_view part, Case letter_case,
                     std::size_t from) {
  if (letter_case == Case::kMatch && !GetAnsiCodePage().double_byte) return text.find(part, from);
  for (std::size_t i = from; i + part.size() <= text.size(); i += CharLength(text, i)) {
    if (CompareText(text.substr(i, part.size()), part, letter_case) == 0) return i;
  }
  return kNotFound;
}

std::size_t QwStrCountChar(std::string_view text, char ch) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); i += CharLength(text, i)) count += text[i] == ch;
  return count;
}

bool QwStrHasAffix(std::string_view text, std::string_view part, Case letter_case, Affix affix) {
  if (part.size() > text.size()) return false;
  const std::size_t start = affix == Affix::kPrefix ? 0 : text.size() - part.size();
  return IsCharStart(text, start) &&
         CompareText(text.substr(start, part.size()), part, letter_case) == 0;
}

std::string_view QwStrTrimLeft(std::string_view text, char ch) {
  while (!text.empty() && ToLower(text.front()) == ToLower(ch)) text.remove_prefix(1);
  return text;
}

std::string_view QwStrTrimRight(std::string_view text, char ch) {
  while (QwEndsWithNoCase(text, {&ch, 1})) text.remove_suffix(1);
  return text;
}

std::string_view QwStrTrim(std::string_view text, char ch) {
  return QwStrTrimRight(QwStrTrimLeft(text, ch), ch);
}

std::string_view QxTrimTrailingSpace(std::string_view text) {
  // No code page uses these as trail bytes.
  return text.substr(0, text.find_last_not_of(" \t\n\v\f\r") + 1);
}

void QwStrReplaceChar(std::span<char> text, char from, char to) {
  const std::string_view view(text.data(), text.size());
  for (std::size_t i = 0, length; i < text.size(); i += length) {
    length = CharLength(view, i);
    if (length == 1 && ToLower(text[i]) == ToLower(from)) text[i] = to;
  }
}
