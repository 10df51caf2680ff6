#include "cross/util/text/qx_str.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

#include "cross/util/text/converted_text.h"
#include "cross/util/text/resource_strings.h"
#include "cross/util/text/wildcard.h"

namespace {

constexpr std::size_t kMaxLength = std::numeric_limits<int>::max();
constexpr std::size_t kTypicalFormatLength = 260;

}  // namespace

QxStr::QxStr(char ch, int count) {
  if (count > 0) std::memset(GetBufferSetLength(count), ch, count);
}

QxStr::QxStr(const wchar_t* text) : QxStr(QwConvertedText::AnsiFromWide(text ? text : L"")) {}

QxStr::QxStr(const QxStr& other) noexcept : chars_(other.chars_) {
  if (chars_ != GetEmptyChars()) ++GetData()->references;
}

QxStr QxStr::LoadString(unsigned id) { return QwLoadString(nullptr, id); }

QxStr QxStr::Format(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  QxStr text = FormatV(format, arguments);
  va_end(arguments);
  return text;
}

QxStr QxStr::FormatV(const char* format, va_list arguments) {
  char buffer[kTypicalFormatLength + 1];
  va_list first_try;
  va_copy(first_try, arguments);
  const int written = std::vsnprintf(buffer, sizeof buffer, format, first_try);
  va_end(first_try);

  const std::size_t length = std::max(written, 0);
  if (length < sizeof buffer) return QxStr(buffer, length);
  QxStr text;
  std::vsnprintf(text.GetBufferSetLength(length), length + 1, format, arguments);
  return text;
}

void QxStr::Assign(std::string_view text) {
  *this = text.empty() ? QxStr() : AllocBuffer(text, text.size());
}

QxStr& QxStr::operator+=(std::string_view text) {
  if (text.empty()) return *this;
  const std::size_t old_length = GetLength();
  const std::size_t new_length = old_length + text.size();
  // Held until the copy is done, because `text` may point into it.
  QxStr old_block;
  if (!CanWrite(new_length)) {
    const std::size_t capacity = std::max(new_length, old_length + old_length / 2);
    old_block = std::exchange(*this, AllocBuffer(View(), capacity));
  }
  text.copy(chars_ + old_length, text.size());
  SetLength(new_length);
  return *this;
}

char* QxStr::GetBuffer(std::size_t minimum) {
  if (!CanWrite(minimum)) *this = AllocBuffer(View(), std::max(minimum, GetLength()));
  return chars_;
}

char* QxStr::GetBufferSetLength(std::size_t length) {
  GetBuffer(length);
  SetLength(length);
  return chars_;
}

void QxStr::ReleaseBuffer(std::size_t length) {
  CopyBeforeWrite();
  const std::size_t allocated = GetData()->allocated;
  SetLength(length == kNotFound ? strnlen(chars_, allocated) : std::min(length, allocated));
}

QxStr& QxStr::Replace(char from, char to) {
  QwStrReplaceChar(CopyBeforeWrite(), from, to);
  return *this;
}

QxStr& QxStr::MakeUpper() {
  ::MakeUpper(CopyBeforeWrite());
  return *this;
}

QxStr& QxStr::MakeLower() {
  ::MakeLower(CopyBeforeWrite());
  return *this;
}

QxStr QxStr::Slice(std::size_t first, std::size_t last) const {
  if (first > last || last > GetLength()) return {};
  return View().substr(first, last - first);
}

bool QxStr::Match(std::string_view pattern) const {
  return QxWildcardMatch(View(), pattern, Case::kMatch);
}

bool QxStr::MatchNoCase(std::string_view pattern) const {
  return QxWildcardMatch(View(), pattern, Case::kIgnore);
}

QxStr QxStr::AllocBuffer(std::string_view text, std::size_t capacity) {
  if (capacity > kMaxLength) throw std::length_error("QxStr is too long");
  void* const block = ::operator new(sizeof(QxStrData) + capacity + 1);
  QxStr result;
  result.chars_ = reinterpret_cast<char*>(new (block) QxStrData{1, 0, capacity} + 1);
  text.copy(result.chars_, text.size());
  result.SetLength(text.size());
  return result;
}

bool QxStr::CanWrite(std::size_t length) const {
  return GetData()->references == 1 && GetData()->allocated >= length;
}

std::span<char> QxStr::CopyBeforeWrite() {
  char* const chars = GetBuffer(0);
  return {chars, GetLength()};
}

void QxStr::SetLength(std::size_t length) {
  GetData()->length = length;
  chars_[length] = '\0';
}

QxStr& QxStr::Keep(std::string_view part) {
  if (part.size() != GetLength()) Assign(part);
  return *this;
}

void QxStr::Release() noexcept {
  // A sole owner needs no interlocked step: nobody else can be copying the block.
  if (GetData()->references == 1 || --GetData()->references == 0) ::operator delete(GetData());
}
