#include "cross/util/text/string_util.h"
#include "tests/support/test.h"

namespace {

// Double-byte characters whose trail bytes are a backslash, "A" and "a".
const QxStr kBackslashTrail = "\x95\x5C";
const QxStr kUpperTrail = "\x83\x41";
const QxStr kLowerTrail = "\x83\x61";

TEST(MultibyteCp932, ATrailByteIsNoBackslash) {
  ASSERT_EQ(GetACP(), 932u);
  const QxStr path = kBackslashTrail + "\\" + kBackslashTrail;
  EXPECT_EQ(path.Find('\\'), 2u);
  EXPECT_EQ(path.ReverseFind('\\'), 2u);
  EXPECT_EQ(QwStrCountChar(path, '\\'), 1u);
  EXPECT_FALSE(QwEndsWithNoCase(path, "\\"));
  EXPECT_EQ(QxStr(path).TrimRight('\\'), path);
  EXPECT_EQ(QxStr(path).Replace('\\', '/'), kBackslashTrail + "/" + kBackslashTrail);
  EXPECT_EQ(CutToLength(path, 4), kBackslashTrail + "\\");
  EXPECT_TRUE(path.Match("?\\?"));
}

TEST(MultibyteCp932, ATrailByteIsNoLetter) {
  EXPECT_NE(kUpperTrail.CompareNoCase(kLowerTrail), 0);
  EXPECT_FALSE(kUpperTrail.MatchNoCase(kLowerTrail));
  EXPECT_EQ(QxStr(kUpperTrail).MakeLower(), kUpperTrail);
  EXPECT_EQ(QwStrFindNoCase(kUpperTrail + "a", "A"), 2u);
  EXPECT_TRUE(EqualsNoCase("\x82\x60", "\x82\x81"));  // Full-width A and a.
}

}  // namespace
