// The system's time stamp: a FILETIME with the time-zone bias in force when it was taken, and the
// hexadecimal text form that stored records hold.
#pragma once

#include "cross/util/base/win32.h"

#include <cstdint>
#include <optional>
#include <string_view>

#include "cross/util/text/qx_str.h"

class QxFileTime {
 public:
  // Minutes, with UTC = local time + bias.
  static constexpr LONG kNoBias = -1;

  QxFileTime() = default;
  QxFileTime(FILETIME time, LONG bias) : time_(ToNumber(time)), bias_(bias) {}
  // Time 0 when the SYSTEMTIME is no valid time.
  explicit QxFileTime(const SYSTEMTIME& time);
  // Reads the text form; a field that can't be read keeps its default of 0 or no bias.
  explicit QxFileTime(std::string_view text);

  // Now, in UTC.
  void SetNow();

  FILETIME GetTime() const;
  LONG GetBias() const { return bias_; }
  std::uint64_t ToInt64() const { return time_; }
  // Whole minutes since 1601.
  DWORD ToMinutes() const;
  // In 100-nanosecond units.
  std::uint64_t Subtract(const QxFileTime& other) const { return time_ - other.time_; }

  // The same moment on the local clock, with no bias.
  QxFileTime ToLocal() const;
  std::optional<SYSTEMTIME> ToSystemTime() const;

  // Sixteen hex digits of time, then the bias in at least three: "01d2a4c4f0c0e00012c". Without a
  // bias the machine's current one is written. A negative bias takes eight digits, which the
  // reader takes back.
  QxStr Format() const;

  // Of the local time, through QwFormatDate and QwFormatTime.
  QxStr GetLocalDateText(DWORD flags, const char* format, LCID locale) const;
  QxStr GetLocalTimeText(DWORD flags, const char* format, LCID locale) const;

 private:
  static std::uint64_t ToNumber(FILETIME time) {
    return static_cast<std::uint64_t>(time.dwHighDateTime) << 32 | time.dwLowDateTime;
  }

  std::uint64_t time_ = 0;
  LONG bias_ = kNoBias;
};

// GetDateFormatA and GetTimeFormatA into a QxStr; empty when they fail.
QxStr QwFormatDate(const SYSTEMTIME& time, DWORD flags, const char* format, LCID locale);
QxStr QwFormatTime(const SYSTEMTIME& time, DWORD flags, const char* format, LCID locale);
