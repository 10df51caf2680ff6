// Base64 over an alphabet whose last symbol is '_' rather than '/', so that an encoded value can
// stand in a file name, a URL or XML as it is.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "cross/util/base/bytes.h"

// Each operation reads one of the two buffers and fills the other; the results last until the
// next operation.
class ZkcBase64 {
 public:
  using Values = std::array<std::uint8_t, 4>;
  using Triple = std::array<std::uint8_t, 3>;

  // Nothing happens for a null text.
  void EncodeString(const char* text);
  void Encode(ByteView data);
  void DecodeString(const char* text);
  // Skips blanks and line-end controls. Symbols outside the alphabet are not refused; they give
  // bits of no meaning.
  void Decode(std::string_view text);

  std::size_t GetTextLength() const { return text_.size(); }
  std::size_t GetDataLength() const { return data_.size(); }
  ByteView GetData() const { return data_; }
  // Zero-terminated.
  const char* GetText() const { return text_.c_str(); }

  // Empty the buffer, with room for `size`.
  void ReserveText(std::size_t size);
  void ReserveData(std::size_t size);
  // Keeps what IsSkipped doesn't.
  void SetText(std::string_view text);
  void SetData(ByteView data);

  // One to three bytes give four symbols, padded with '='.
  static std::array<char, 4> EncodeGroup(ByteView group);
  // Gives how many of the values are no padding.
  static int DecodeGroup(const Values& values, Triple& bytes);
  static Values SplitGroup(const Triple& bytes);
  static Triple JoinGroup(const Values& values);
  static constexpr bool IsSkipped(char ch) { return (ch >= '\a' && ch <= '\r') || ch == ' '; }

 private:
  Bytes data_;
  std::string text_;
};
