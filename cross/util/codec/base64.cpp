#include "cross/util/codec/base64.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+_";
constexpr char kPadding = '=';
constexpr std::uint8_t kPaddingValue = 255;
constexpr std::uint8_t kForeignValue = 254;
constexpr std::uint8_t kHighBit = 0x80;
constexpr std::size_t kGroupBytes = 3;
constexpr std::size_t kGroupSymbols = 4;

// Symbols with the high bit set read as without it.
constexpr std::array<std::uint8_t, 256> MakeDecodeTable() {
  std::array<std::uint8_t, 256> table{};
  table.fill(kForeignValue);
  for (std::size_t value = 0; value < kAlphabet.size(); ++value) {
    const auto symbol = static_cast<std::uint8_t>(kAlphabet[value]);
    table[symbol] = table[symbol | kHighBit] = static_cast<std::uint8_t>(value);
  }
  table[kPadding] = table[kPadding | kHighBit] = kPaddingValue;
  return table;
}

constexpr std::array<std::uint8_t, 256> kDecodeTable = MakeDecodeTable();

}  // namespace

void ZkcBase64::EncodeString(const char* text) {
  if (text) Encode(AsBytes(text));
}

void ZkcBase64::Encode(ByteView data) {
  SetData(data);
  ReserveText(2 * data.size());
  for (std::size_t i = 0; i < data.size(); i += kGroupBytes) {
    const std::array<char, 4> symbols =
        EncodeGroup(data.subspan(i, std::min(kGroupBytes, data.size() - i)));
    text_.append(symbols.data(), symbols.size());
  }
}

void ZkcBase64::DecodeString(const char* text) {
  if (text) Decode(text);
}

void ZkcBase64::Decode(std::string_view text) {
  SetText(text);
  ReserveData(text_.size());
  const std::size_t whole = text_.size() / kGroupSymbols * kGroupSymbols;
  const auto decode = [&](std::size_t first, std::size_t count) {
    Values values{};
    int padding = 0;
    for (std::size_t i = 0; i < count; ++i) {
      values[i] = kDecodeTable[static_cast<std::uint8_t>(text_[first + i])];
      // Padding counts as zero bits where it may stand, and anywhere in a short last group.
      if (values[i] == kPaddingValue) {
        ++padding;
        if (i >= 2 || count < kGroupSymbols) values[i] = 0;
      }
    }
    Triple bytes;
    DecodeGroup(values, bytes);
    const int kept = count == kGroupSymbols ? static_cast<int>(kGroupBytes) - padding
                                            : static_cast<int>(count) - 1;
    data_.insert(data_.end(), bytes.begin(), bytes.begin() + std::clamp(kept, 0, 3));
  };
  for (std::size_t first = 0; first < whole; first += kGroupSymbols) decode(first, kGroupSymbols);
  if (whole < text_.size()) decode(whole, text_.size() - whole);
}

void ZkcBase64::ReserveText(std::size_t size) {
  text_.clear();
  text_.reserve(size);
}

void ZkcBase64::ReserveData(std::size_t size) {
  data_.clear();
  data_.reserve(size);
}

void ZkcBase64::SetText(std::string_view text) {
  ReserveText(text.size());
  std::ranges::copy_if(text, std::back_inserter(text_), [](char ch) { return !IsSkipped(ch); });
}

void ZkcBase64::SetData(ByteView data) {
  ReserveData(data.size());
  data_.assign(data.begin(), data.end());
}

std::array<char, 4> ZkcBase64::EncodeGroup(ByteView group) {
  Triple bytes{};
  std::ranges::copy(group.first(std::min(group.size(), kGroupBytes)), bytes.begin());
  const Values values = SplitGroup(bytes);
  std::array<char, 4> symbols;
  for (std::size_t i = 0; i < symbols.size(); ++i) symbols[i] = kAlphabet[values[i]];
  if (group.size() < 3) symbols[3] = kPadding;
  if (group.size() < 2) symbols[2] = kPadding;
  return symbols;
}

int ZkcBase64::DecodeGroup(const Values& values, Triple& bytes) {
  bytes = JoinGroup(values);
  return static_cast<int>(
      std::ranges::count_if(values, [](std::uint8_t value) { return value != kPaddingValue; }));
}

ZkcBase64::Values ZkcBase64::SplitGroup(const Triple& bytes) {
  return {static_cast<std::uint8_t>(bytes[0] >> 2),
          static_cast<std::uint8_t>((bytes[0] & 3) << 4 | bytes[1] >> 4),
          static_cast<std::uint8_t>((bytes[1] & 15) << 2 | bytes[2] >> 6),
          static_cast<std::uint8_t>(bytes[2] & 63)};
}

ZkcBase64::Triple ZkcBase64::JoinGroup(const Values& values) {
  return {static_cast<std::uint8_t>(values[0] << 2 | values[1] >> 4),
          static_cast<std::uint8_t>(values[1] << 4 | values[2] >> 2),
          static_cast<std::uint8_t>(values[2] << 6 | values[3])};
}
