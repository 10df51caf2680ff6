/*
 * Checks conversion between UTF-8, wide and ANSI text, for valid sequences of one to four bytes
 * and for broken input.
 */
#include "cross/util/text/converted_text.h"

#include "tests/support/test.h"

namespace {

using namespace QwConvertedText;

TEST(ConvertedText, RoundTripsSequencesOfEveryLength) {
  const std::wstring wide = L"a\u00E9\u20AC\U0001F600";
  const std::string utf8 = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
  EXPECT_EQ(Utf8FromWide(wide), utf8);
  EXPECT_EQ(WideFromUtf8(utf8), wide);
  EXPECT_EQ(Utf8FromAnsi("\xE9"), "\xC3\xA9");
  EXPECT_EQ(AnsiFromUtf8("\xC3\xA9"), "\xE9");
}

TEST(ConvertedText, NeverWritesInvalidUtf8AndSkipsWhatItCannotRead) {
  EXPECT_EQ(Utf8FromWide(L"\xD83Dx"), "\xEF\xBF\xBDx");
  // Stray, overlong and cut-off sequences vanish without a replacement, whereas a lone surrogate
  // above becomes U+FFFD.
  EXPECT_EQ(WideFromUtf8("\x80x\xFFy\xF8\x80\x80\x80\x80z\xC0\x80\xE2\x82"), L"xyz");
}

}  // namespace
