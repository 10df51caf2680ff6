/*
 * Checks a time stamp with a time zone bias: its text form, lenient reading of that form,
 * arithmetic, and conversion to and from system times. The text is 16 hex digits of time followed
 * by at least three of bias. Values are written and then read back, so both directions have to
 * keep to that layout.
 */
#include "cross/util/text/file_time.h"

#include "tests/support/test.h"

namespace {

constexpr std::uint64_t kTime = 0x01d2a4c4f0c0e000;

FILETIME AsFileTime(std::uint64_t time) {
  return {static_cast<DWORD>(time), static_cast<DWORD>(time >> 32)};
}

TEST(FileTime, WritesAndReadsItsTextForm) {
  const struct {
    std::uint64_t time;
    // 300 is written as 12c, while -60 takes all eight digits of its 32-bit form, ffffffc4.
    LONG bias;
    const char* text;
  } kCases[] = {
      {0, 0, "0000000000000000000"},
      {kTime, 300, "01d2a4c4f0c0e00012c"},
      {kTime, -60, "01d2a4c4f0c0e000ffffffc4"},
  };
  for (const auto& [time, bias, text] : kCases) {
    EXPECT_EQ(QxFileTime(AsFileTime(time), bias).Format(), text);
    const QxFileTime read(text);
    EXPECT_EQ(read.ToInt64(), time) << text;
    EXPECT_EQ(read.GetBias(), bias) << text;
  }
}

TEST(FileTime, ReadsWhatItCan) {
  const struct {
    const char* text;
    std::uint64_t time;
    // Of 12c5 only three digits are taken. A bias that doesn't follow at once or after a blank is
    // kNoBias, and text without a leading number gives time 0.
    LONG bias;
  } kCases[] = {
      {"01d2a4c4f0c0e00012c5|x", kTime, 0x12c},
      {"01d2a4c4f0c0e000|12c", kTime, QxFileTime::kNoBias},
      {" 1 12c", 1, 0x12c},
      {"x12c", 0, QxFileTime::kNoBias},
  };
  for (const auto& [text, time, bias] : kCases) {
    const QxFileTime read(text);
    EXPECT_EQ(read.ToInt64(), time) << text;
    EXPECT_EQ(read.GetBias(), bias) << text;
  }
}

TEST(FileTime, WritesTheCurrentBiasWhenItHasNone) {
  TIME_ZONE_INFORMATION zone;
  ASSERT_NE(GetTimeZoneInformation(&zone), TIME_ZONE_ID_INVALID);
  const QxStr bias = QxStr::Format("%03lx", static_cast<unsigned long>(zone.Bias));
  EXPECT_EQ(QxFileTime(AsFileTime(kTime), QxFileTime::kNoBias).Format(), "01d2a4c4f0c0e000" + bias);
}

TEST(FileTime, CountsAndFormats) {
  // FILETIME counts units of 100 ns, so 600,000,000 of them are one minute.
  const QxFileTime minute(AsFileTime(600'000'000), 0);
  EXPECT_EQ(minute.ToMinutes(), 1u);
  EXPECT_EQ(minute.Subtract(QxFileTime(AsFileTime(1), 0)), 599'999'999u);

  // The third field is the day of the week, 2 for Tuesday, and the day of the month follows it.
  const SYSTEMTIME time = {2026, 12, 2, 29, 14, 5, 9, 0};
  const QxFileTime stamp(time);
  EXPECT_EQ(QwFormatDate(stamp.ToSystemTime().value(), 0, "yyyy-MM-dd", LOCALE_INVARIANT),
            "2026-12-29");
  EXPECT_EQ(QwFormatTime(time, 0, "HH:mm:ss", LOCALE_INVARIANT), "14:05:09");
  // Month 13 can't be converted, which leaves the time at 0.
  EXPECT_EQ(QxFileTime(SYSTEMTIME{2026, 13, 0, 1, 0, 0, 0, 0}).ToInt64(), 0u);
  FILETIME before;
  GetSystemTimeAsFileTime(&before);
  QxFileTime now;
  now.SetNow();
  FILETIME after;
  GetSystemTimeAsFileTime(&after);
  // Equality is allowed, as the clock may not advance between the readings.
  EXPECT_GE(now.ToInt64(), QxFileTime(before, 0).ToInt64());
  EXPECT_LE(now.ToInt64(), QxFileTime(after, 0).ToInt64());
  EXPECT_FALSE(now.GetLocalDateText(DATE_SHORTDATE, nullptr, LOCALE_USER_DEFAULT).IsEmpty());
}

}  // namespace
