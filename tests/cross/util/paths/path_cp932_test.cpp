#include "cross/util/paths/path.h"
#include "cross/util/paths/path_list.h"
#include "tests/support/test.h"

namespace {

// A double-byte character whose trail byte is a backslash.
const QxStr kSo = "\x83\x5C";

TEST(PathCp932, TakesNoTrailByteForASeparator) {
  ASSERT_EQ(GetACP(), 932u);
  const QxStr directory = "C:\\" + kSo;
  EXPECT_EQ(QwPathAddBackslash(directory), directory + "\\");
  EXPECT_EQ(QwPathRemoveBackslash(directory), directory);
  EXPECT_EQ(QwCanonicalizePath(directory + "\\.\\" + kSo), directory + "\\" + kSo);
  EXPECT_EQ(QwCanonicalizePath(directory + "\\" + kSo + "\\.."), directory + "\\" + kSo + "\\");
  EXPECT_EQ(QwUncRootLength("\\\\" + kSo + "\\" + kSo), 0u);

  const LocationParts parts = QwSplitLocation(directory + "\\" + kSo + ".txt");
  EXPECT_EQ(parts.directory, "\\" + kSo + "\\");
  EXPECT_EQ(parts.file, kSo);

  QxStr out;
  std::size_t dropped = 0;
  ASSERT_TRUE(QwPathNextParent(out, directory + "\\" + kSo, dropped));
  EXPECT_EQ(out, directory);
  std::size_t position = 3;
  EXPECT_FALSE(QwPathNextPrefix(out, directory, position));
  EXPECT_EQ(out, directory);
  EXPECT_FALSE(QwPathIsUnder(directory, "C:\\" + kSo.Slice(0, 1) + "\\x"));
}

TEST(PathCp932, ComparesWholeCharacters) {
  // Full-width A and a are one letter in two cases; ソ and its neighbour share their lead byte.
  EXPECT_EQ(QwCommonPrefix(kSo + "\x82\x60", kSo + "\x82\x81", 261), kSo + "\x82\x60");
  EXPECT_EQ(QwCommonPrefix(kSo, "\x83\x5D", 261), "");
  EXPECT_EQ(QwCommonPrefix(kSo + kSo, kSo + kSo, 4), kSo);
  EXPECT_TRUE(QwPathIsUnder("C:\\\x82\x60", "c:\\\x82\x81\\x"));
}

}  // namespace
