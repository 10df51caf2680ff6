// QxStr, the system's string: reference-counted, copy-on-write text in the ANSI code page.
#pragma once

#include <atomic>
#include <cstdarg>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "cross/util/text/multibyte.h"

// Has the compiler check a call's printf-style format, given the positions of the parameters.
#define QX_PRINTF(format_index, first_argument) \
  [[gnu::format(gnu_printf, format_index, first_argument)]]

// The header that precedes a string's characters in its heap block.
struct QxStrData {
  std::atomic<long> references;  // Negative only in the one static empty string.
  std::size_t length;
  std::size_t allocated;  // Without the terminator, for which there is always room.
};

// Copies are O(1) and may be dropped on any thread; one object belongs to one thread at a time.
class QxStr {
 public:
  QxStr() = default;
  QxStr(const char* text) : QxStr(std::string_view(text ? text : "")) {}
  QxStr(std::string_view text) { Assign(text); }
  QxStr(const std::string& text) { Assign(text); }
  QxStr(const char* text, std::size_t length) { Assign({text, length}); }
  QxStr(char ch, int count);
  explicit QxStr(const wchar_t* text);

  QxStr(const QxStr& other) noexcept;
  QxStr(QxStr&& other) noexcept : chars_(std::exchange(other.chars_, GetEmptyChars())) {}
  QxStr& operator=(QxStr other) noexcept {
    std::swap(chars_, other.chars_);
    return *this;
  }
  ~QxStr() {
    if (chars_ != GetEmptyChars()) Release();
  }

  // An entry of the string table; empty when there is none.
  static QxStr LoadString(unsigned id);

  QX_PRINTF(1, 2) static QxStr Format(const char* format, ...);
  static QxStr FormatV(const char* format, va_list arguments);

  const char* c_str() const { return chars_; }
  std::string_view View() const { return {chars_, GetLength()}; }
  operator std::string_view() const { return View(); }
  char operator[](std::size_t index) const { return chars_[index]; }
  std::size_t GetLength() const { return GetData()->length; }
  bool IsEmpty() const { return GetLength() == 0; }

  void Assign(std::string_view text);
  void Empty() { *this = QxStr(); }
  // Grows geometrically, so a long text can be built piece by piece.
  QxStr& operator+=(std::string_view text);
  QxStr& operator+=(char ch) { return *this += std::string_view(&ch, 1); }

  // Room for `minimum` bytes and a terminator, for a Win32 call to fill. ReleaseBuffer then sets
  // the length: the given one, or up to the first zero byte.
  char* GetBuffer(std::size_t minimum);
  char* GetBufferSetLength(std::size_t length);
  void ReleaseBuffer(std::size_t length = kNotFound);

  // These compare `ch` and `from` ignoring case.
  QxStr& TrimLeft(char ch = ' ') { return Keep(QwStrTrimLeft(View(), ch)); }
  QxStr& TrimRight(char ch = ' ') { return Keep(QwStrTrimRight(View(), ch)); }
  QxStr& Trim(char ch = ' ') { return Keep(QwStrTrim(View(), ch)); }
  QxStr& Replace(char from, char to);

  QxStr& MakeUpper();
  QxStr& MakeLower();

  // Byte indexes, or kNotFound.
  std::size_t Find(char ch) const { return FindChar(View(), ch); }
  std::size_t Find(std::string_view text) const { return FindText(View(), text, Case::kMatch); }
  std::size_t ReverseFind(char ch) const { return FindLastChar(View(), ch); }

  // The bytes from `first` up to `last`; empty unless that range lies within the text.
  QxStr Slice(std::size_t first, std::size_t last) const;

  bool Match(std::string_view pattern) const;
  bool MatchNoCase(std::string_view pattern) const;

  int Compare(std::string_view text) const { return CompareText(View(), text, Case::kMatch); }
  int CompareNoCase(std::string_view text) const {
    return CompareText(View(), text, Case::kIgnore);
  }

  friend bool operator==(const QxStr& a, const QxStr& b) { return a.View() == b.View(); }
  friend bool operator==(const QxStr& a, std::string_view b) { return a.View() == b; }
  friend bool operator==(const QxStr& a, const std::string& b) { return a.View() == b; }
  friend bool operator==(const QxStr& a, const char* b) { return a.View() == (b ? b : ""); }

  friend QxStr operator+(QxStr a, const QxStr& b) { return std::move(a += b); }
  friend QxStr operator+(QxStr a, char b) { return std::move(a += b); }

 private:
  struct EmptyBlock {
    QxStrData header;
    char terminator;
  };
  static constinit inline EmptyBlock empty_{{-1, 0, 0}, '\0'};

  static char* GetEmptyChars() { return reinterpret_cast<char*>(&empty_.header + 1); }
  QxStrData* GetData() const { return reinterpret_cast<QxStrData*>(chars_) - 1; }

  // A private block that holds `text` and has room for `capacity` bytes.
  static QxStr AllocBuffer(std::string_view text, std::size_t capacity);
  bool CanWrite(std::size_t length) const;
  std::span<char> CopyBeforeWrite();
  void SetLength(std::size_t length);
  QxStr& Keep(std::string_view part);
  void Release() noexcept;

  char* chars_ = GetEmptyChars();
};
