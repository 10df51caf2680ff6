#include "cross/util/text/converted_text.h"

#include "cross/util/base/win32.h"

#include <algorithm>

namespace {

constexpr char32_t kReplacementCharacter = 0xFFFD;
constexpr char32_t kFirstSupplementary = 0x10000;
constexpr char32_t kLastCodePoint = 0x10FFFF;
constexpr std::size_t kLongestValidSequence = 4;

void AppendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
    return;
  }
  constexpr unsigned kLeadBits[] = {0, 0xC0, 0xE0, 0xF0};
  int trail = code < 0x800 ? 1 : code < kFirstSupplementary ? 2 : 3;
  out += static_cast<char>(kLeadBits[trail] | code >> (6 * trail));
  while (trail-- > 0) out += static_cast<char>(0x80 | (code >> (6 * trail) & 0x3F));
}

void AppendUtf16(std::wstring& out, char32_t code) {
  if (code < kFirstSupplementary) {
    out += static_cast<wchar_t>(code);
  } else if (code <= kLastCodePoint) {
    out += static_cast<wchar_t>(HIGH_SURROGATE_START + ((code - kFirstSupplementary) >> 10));
    out += static_cast<wchar_t>(LOW_SURROGATE_START + (code & 0x3FF));
  }
}

char32_t Decode(std::string_view sequence) {
  if (sequence.size() == 1) return sequence[0];
  char32_t code = sequence[0] & (0x7F >> sequence.size());
  for (const char trail : sequence.substr(1)) code = code << 6 | (trail & 0x3F);
  return code;
}

}  // namespace

namespace QwConvertedText {

QxStr AnsiFromWide(std::wstring_view text) {
  QxStr result;
  if (text.empty()) return result;
  if (std::ranges::all_of(text, [](wchar_t unit) { return unit < 0x80; })) {
    std::ranges::copy(text, result.GetBufferSetLength(text.size()));
    return result;
  }
  const auto convert = [&](char* out, int size) {
    return WideCharToMultiByte(CP_ACP, 0, text.data(), text.size(), out, size, nullptr, nullptr);
  };
  const int length = convert(nullptr, 0);
  result.ReleaseBuffer(convert(result.GetBuffer(length), length));
  return result;
}

std::wstring WideFromAnsi(std::string_view text) {
  std::wstring result(text.begin(), text.end());
  if (IsAscii(text)) return result;
  result.resize(
      MultiByteToWideChar(CP_ACP, 0, text.data(), text.size(), result.data(), result.size()));
  return result;
}

std::string Utf8FromWide(std::wstring_view text) {
  std::string result;
  result.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t code = text[i];
    if (i + 1 < text.size() && IS_SURROGATE_PAIR(text[i], text[i + 1])) {
      code = kFirstSupplementary + ((code - HIGH_SURROGATE_START) << 10) +
             (text[++i] - LOW_SURROGATE_START);
    } else if (IS_HIGH_SURROGATE(code) || IS_LOW_SURROGATE(code)) {
      code = kReplacementCharacter;
    }
    AppendUtf8(result, code);
  }
  return result;
}

std::wstring WideFromUtf8(std::string_view text) {
  std::wstring result;
  result.reserve(text.size());
  for (; !text.empty(); text = QwUtf8Next(text)) {
    const std::size_t length = QwUtf8SeqLength(text.front());
    if (length > text.size()) break;
    if (length == 0 || length > kLongestValidSequence) continue;
    // An overlong zero would end the text early for every reader of C strings.
    if (const char32_t code = Decode(text.substr(0, length))) AppendUtf16(result, code);
  }
  return result;
}

std::string Utf8FromAnsi(std::string_view text) {
  return IsAscii(text) ? std::string(text) : Utf8FromWide(WideFromAnsi(text));
}

QxStr AnsiFromUtf8(std::string_view text) {
  return IsAscii(text) ? QxStr(text) : AnsiFromWide(WideFromUtf8(text));
}

}  // namespace QwConvertedText

std::string_view QwUtf8Next(std::string_view text) {
  if (text.empty()) return text;
  const int skip = QwUtf8SkipTable[static_cast<unsigned char>(text.front())];
  return text.substr(std::clamp<std::size_t>(skip, 1, text.size()));
}

std::size_t QwUtf8CharCount(std::string_view text) {
  std::size_t count = 0;
  for (; !text.empty(); text = QwUtf8Next(text)) ++count;
  return count;
}
