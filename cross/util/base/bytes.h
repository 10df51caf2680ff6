// Binary data, and the bounds-checked reader for data that comes from outside.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>
#include <vector>

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

inline ByteView AsBytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

inline std::string_view AsText(ByteView bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Offsets are 64 bits wide, so that sums of a file's 32-bit fields can't wrap around.
class ByteReader {
 public:
  ByteReader() = default;
  explicit ByteReader(ByteView bytes) : bytes_(bytes) {}

  ByteView GetBytes() const { return bytes_; }
  std::size_t GetSize() const { return bytes_.size(); }

  std::optional<ByteReader> Slice(std::uint64_t offset, std::uint64_t size) const {
    if (offset > bytes_.size() || size > bytes_.size() - offset) return std::nullopt;
    return ByteReader(bytes_.subspan(offset, size));
  }

  template <class T>
  std::optional<T> Read(std::uint64_t offset) const {
    static_assert(std::is_trivially_copyable_v<T>);
    const std::optional<ByteReader> part = Slice(offset, sizeof(T));
    if (!part) return std::nullopt;
    T value;
    std::memcpy(&value, part->bytes_.data(), sizeof value);
    return value;
  }

 private:
  ByteView bytes_;
};
