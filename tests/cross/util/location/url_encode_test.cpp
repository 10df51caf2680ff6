#include "cross/util/location/url_encode.h"

#include "tests/support/test.h"

namespace {

TEST(UrlEncode, EscapesByClassAndEncoding) {
  EXPECT_EQ(QwUrlEncode("a b&c/\xE9", Reserved::kKeep), "a%20b&c/%c3%a9");
  EXPECT_EQ(QwUrlEncode("a b&c/\xE9", Reserved::kEscape), "a%20b%26c%2f%c3%a9");
  EXPECT_EQ(QwUrlEncode("Az09-_~", Reserved::kKeep), "Az09%2d%5f%7e");
  EXPECT_EQ(QwUrlEncodeEx("a-b&\xE9%", 0, Encoding::kAnsi), "a-b&%e9%25");
}

}  // namespace
