// Searching, comparing and trimming text in the ANSI code page. A double-byte character is one
// step, so its trail byte is never taken for a backslash or a letter.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

enum class Case { kMatch, kIgnore };
enum class Affix { kPrefix, kSuffix };

inline constexpr std::size_t kNotFound = std::string_view::npos;

// What Windows says about each byte of the ANSI code page, asked once: a process never changes
// its code page. For loops over many characters; the functions below read the same tables.
struct AnsiCodePage {
  AnsiCodePage();

  bool double_byte = false;
  std::array<bool, 256> lead{};
  std::array<char, 256> lower{};
  std::array<char, 256> upper{};
};
const AnsiCodePage& GetAnsiCodePage();

bool IsAscii(std::string_view text);
bool IsLeadByte(char byte);

// The bytes, 1 or 2, of the character that starts at `index`.
std::size_t CharLength(std::string_view text, std::size_t index);

// True when the last byte starts a double-byte character whose trail byte is missing.
bool EndsWithLeadByte(std::string_view text);

// The longest start of `text` that has at most `limit` bytes and splits no character.
std::string_view CutToLength(std::string_view text, std::size_t limit);

// Letter case follows the code page's own rules.
char ToLower(char single_byte);
void MakeLower(std::span<char> text);
void MakeUpper(std::span<char> text);

// Negative, zero or positive. Ignoring case compares the lower-case forms.
int CompareText(std::string_view a, std::string_view b, Case letter_case);
bool EqualsNoCase(std::string_view a, std::string_view b);

// The order of every map and set that is keyed by text.
struct iTCHAR_less {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const {
    return CompareText(a, b, Case::kIgnore) < 0;
  }
};

// Byte indexes, or kNotFound. `from` must be the start of a character.
std::size_t FindChar(std::string_view text, char ch, std::size_t from = 0);
std::size_t FindLastChar(std::string_view text, char ch);
std::size_t FindText(std::string_view text, std::string_view part, Case letter_case,
                     std::size_t from = 0);
inline std::size_t QwStrFindNoCase(std::string_view text, std::string_view part) {
  return FindText(text, part, Case::kIgnore);
}

std::size_t QwStrCountChar(std::string_view text, char ch);

bool QwStrHasAffix(std::string_view text, std::string_view part, Case letter_case, Affix affix);
inline bool QwStrStartsWith(std::string_view text, std::string_view prefix, Case letter_case) {
  return QwStrHasAffix(text, prefix, letter_case, Affix::kPrefix);
}
inline bool QwEndsWithNoCase(std::string_view text, std::string_view suffix) {
  return QwStrHasAffix(text, suffix, Case::kIgnore, Affix::kSuffix);
}

// What is left of `text` without a run of `ch`, which is compared ignoring case.
std::string_view QwStrTrimLeft(std::string_view text, char ch = ' ');
std::string_view QwStrTrimRight(std::string_view text, char ch = ' ');
std::string_view QwStrTrim(std::string_view text, char ch = ' ');

// Cuts trailing white space of every kind, line ends included.
std::string_view QxTrimTrailingSpace(std::string_view text);

// `from` is compared ignoring case.
void QwStrReplaceChar(std::span<char> text, char from, char to);
