#include "cross/util/codec/base64.h"

#include "tests/support/test.h"

namespace {

std::string Encoded(std::string_view bytes) {
  ZkcBase64 codec;
  codec.Encode(AsBytes(bytes));
  EXPECT_EQ(codec.GetText()[codec.GetTextLength()], '\0');
  return codec.GetText();
}

std::string Decoded(std::string_view text) {
  ZkcBase64 codec;
  codec.Decode(text);
  return std::string(AsText(codec.GetData()));
}

TEST(Base64, EncodesWithItsOwnAlphabet) {
  EXPECT_EQ(Encoded("abc"), "YWJj");
  EXPECT_EQ(Encoded("\xFF"), "_w==");
  EXPECT_EQ(Encoded("\xFB\xFF"), "+_8=");
  EXPECT_EQ(Encoded(""), "");
  EXPECT_EQ(Encoded("hello world"), "aGVsbG8gd29ybGQ=");
}

TEST(Base64, DecodesPaddedShortAndSpacedText) {
  EXPECT_EQ(Decoded("_w=="), "\xFF");
  EXPECT_EQ(Decoded("YW Jj"), "abc");
  EXPECT_EQ(Decoded("aGVs\r\nbG8\tgd29y\vbGQ="), "hello world");
  EXPECT_EQ(Decoded("YWJjZA"), "abcd");
  EXPECT_EQ(Decoded("YWJjZ"), "abc");
  EXPECT_EQ(Decoded("YQ==YQ=="), "aa");
  EXPECT_EQ(Decoded("===="), "");
  EXPECT_EQ(Decoded("\xD9\xD7\xCA\xEA"), "abc");
}

TEST(Base64, RoundTripsEveryByte) {
  std::string bytes;
  for (int i = 0; i < 256 * 3 + 1; ++i) bytes += static_cast<char>(i * 7);
  EXPECT_EQ(Decoded(Encoded(bytes)), bytes);
  ZkcBase64 codec;
  codec.EncodeString(nullptr);
  codec.EncodeString("abc");
  codec.DecodeString(codec.GetText());
  EXPECT_EQ(codec.GetDataLength(), 3u);
}

}  // namespace
