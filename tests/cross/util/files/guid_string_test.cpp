#include "cross/util/files/guid_string.h"

#include "tests/support/test.h"

namespace {

TEST(GuidString, IsNewLowerCaseText) {
  const QxStr bare = QwNewGuidString(false);
  EXPECT_EQ(bare.GetLength(), 36u);
  EXPECT_EQ(QxStr(bare).MakeLower(), bare);
  EXPECT_TRUE(bare.Match(QxStr('?', 8) + "-" + QxStr('?', 4) + "-" + QxStr('?', 4) + "-" +
                         QxStr('?', 4) + "-" + QxStr('?', 12)));
  const QxStr braced = QwNewGuidString(true);
  EXPECT_TRUE(braced.Match("{*}"));
  EXPECT_NE(braced.Slice(1, 37), bare);
}

}  // namespace
