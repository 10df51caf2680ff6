#include "cross/util/text/file_time.h"

#include <cctype>

namespace {

constexpr std::uint64_t kUnitsPerMinute = 600'000'000;
constexpr std::size_t kTimeDigits = 16;
constexpr std::size_t kBiasDigits = 3;
constexpr std::size_t kNegativeBiasDigits = 8;

std::optional<unsigned> HexValue(char digit) {
  if (digit >= '0' && digit <= '9') return digit - '0';
  if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
  if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
  return std::nullopt;
}

std::size_t CountHexDigits(std::string_view text, std::size_t most) {
  std::size_t count = 0;
  while (count < text.size() && count < most && HexValue(text[count])) ++count;
  return count;
}

// At most `most` hex digits after white space, as the scanf family reads them; none when there
// are no digits. `text` moves past what was read.
std::optional<std::uint64_t> TakeHex(std::string_view& text, std::size_t most) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
    text.remove_prefix(1);
  }
  const std::size_t digits = CountHexDigits(text, most);
  if (digits == 0) return std::nullopt;
  std::uint64_t value = 0;
  for (const char digit : text.substr(0, digits)) value = value << 4 | *HexValue(digit);
  text.remove_prefix(digits);
  return value;
}

QxStr FormatWith(auto& format, const SYSTEMTIME& time, DWORD flags, const char* pattern,
                 LCID locale) {
  QxStr text;
  const int size = format(locale, flags, &time, pattern, nullptr, 0);
  if (size <= 0) return text;
  const int written = format(locale, flags, &time, pattern, text.GetBuffer(size), size);
  // The count includes the terminator.
  text.ReleaseBuffer(written > 0 ? written - 1 : 0);
  return text;
}

}  // namespace

QxFileTime::QxFileTime(const SYSTEMTIME& time) {
  FILETIME file_time;
  if (SystemTimeToFileTime(&time, &file_time)) time_ = ToNumber(file_time);
}

QxFileTime::QxFileTime(std::string_view text) {
  const std::optional<std::uint64_t> time = TakeHex(text, kTimeDigits);
  if (!time) return;
  time_ = *time;
  // Negative biases are written with eight digits, the others with three.
  const bool negative = CountHexDigits(text, kNegativeBiasDigits) == kNegativeBiasDigits;
  if (const auto bias = TakeHex(text, negative ? kNegativeBiasDigits : kBiasDigits)) {
    bias_ = static_cast<LONG>(static_cast<DWORD>(*bias));
  }
}

void QxFileTime::SetNow() {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  time_ = ToNumber(now);
  bias_ = kNoBias;
}

FILETIME QxFileTime::GetTime() const {
  return {static_cast<DWORD>(time_), static_cast<DWORD>(time_ >> 32)};
}

DWORD QxFileTime::ToMinutes() const { return static_cast<DWORD>(time_ / kUnitsPerMinute); }

QxFileTime QxFileTime::ToLocal() const {
  const FILETIME utc = GetTime();
  FILETIME local{};
  FileTimeToLocalFileTime(&utc, &local);
  return {local, kNoBias};
}

std::optional<SYSTEMTIME> QxFileTime::ToSystemTime() const {
  const FILETIME time = GetTime();
  SYSTEMTIME system_time;
  if (!FileTimeToSystemTime(&time, &system_time)) return std::nullopt;
  return system_time;
}

QxStr QxFileTime::Format() const {
  LONG bias = bias_;
  TIME_ZONE_INFORMATION zone;
  if (bias == kNoBias && GetTimeZoneInformation(&zone) != TIME_ZONE_ID_INVALID) bias = zone.Bias;
  return QxStr::Format("%016llx%03lx", static_cast<unsigned long long>(time_),
                       static_cast<unsigned long>(static_cast<DWORD>(bias)));
}

QxStr QxFileTime::GetLocalDateText(DWORD flags, const char* format, LCID locale) const {
  const std::optional<SYSTEMTIME> time = ToLocal().ToSystemTime();
  return time ? QwFormatDate(*time, flags, format, locale) : QxStr();
}

QxStr QxFileTime::GetLocalTimeText(DWORD flags, const char* format, LCID locale) const {
  const std::optional<SYSTEMTIME> time = ToLocal().ToSystemTime();
  return time ? QwFormatTime(*time, flags, format, locale) : QxStr();
}

QxStr QwFormatDate(const SYSTEMTIME& time, DWORD flags, const char* format, LCID locale) {
  return FormatWith(GetDateFormatA, time, flags, format, locale);
}

QxStr QwFormatTime(const SYSTEMTIME& time, DWORD flags, const char* format, LCID locale) {
  return FormatWith(GetTimeFormatA, time, flags, format, locale);
}
