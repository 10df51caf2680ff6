#include "cross/util/codec/md5.h"

#include <string>

#include "tests/support/test.h"

namespace {

std::string Hex(std::string_view data) {
  char out[kMd5HexSize + 1] = "unwritten";
  EXPECT_TRUE(QwMd5Hex(data.data(), data.size(), out, kMd5HexSize));
  return out;
}

TEST(Md5, GivesTheRfcSuite) {
  const struct {
    const char* text;
    const char* digest;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"1234567890123456789012345678901234567890123456789012345678901234567890123456789"
       "0",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& c : cases) EXPECT_EQ(Hex(c.text), c.digest) << c.text;
}

TEST(Md5, HexOfLargeDataMatchesOneDigest) {
  // Fed in pieces of 1024 bytes; a piece lost or repeated would show.
  std::string data;
  for (int i = 0; i < 3000; ++i) data += static_cast<char>(i * 31);
  QwMd5Context context;
  QwMd5Init(context);
  QwMd5Update(context, data.data(), 1000);
  QwMd5Update(context, data.data() + 1000, data.size() - 1000);
  QwMd5Digest digest;
  QwMd5Final(context, digest);
  char expected[kMd5HexSize];
  for (std::size_t i = 0; i < digest.size(); ++i) {
    std::snprintf(expected + 2 * i, 3, "%02x", digest[i]);
  }
  EXPECT_EQ(Hex(data), expected);
  // The context is wiped.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&context), sizeof context),
            std::string(sizeof context, '\0'));
}

TEST(Md5, HexRefusesWhatItCantDo) {
  char out[kMd5HexSize] = "unwritten";
  EXPECT_FALSE(QwMd5Hex("abc", 3, out, kMd5HexSize - 1));
  EXPECT_FALSE(QwMd5Hex(nullptr, 0, out, kMd5HexSize));
  EXPECT_STREQ(out, "unwritten");
}

}  // namespace
