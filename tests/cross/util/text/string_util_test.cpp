/*
 * Checks small text helpers: splitting outside quotes, replacing, reading numbers, hex conversion,
 * a set that ignores case, and XML escaping. The set's walk keeps its place in a position held by
 * the caller, which starts out null and is null again at the end.
 */
#include "cross/util/text/string_util.h"

#include "cross/util/text/hex.h"
#include "cross/util/text/string_set.h"
#include "cross/util/text/xml_escape.h"
#include "tests/support/test.h"

namespace {

using testing::ElementsAre;
using testing::Optional;

TEST(StringUtil, SplitsOutsideQuotes) {
  // The empty piece between the semicolons is dropped. The blank after the opening quote goes too,
  // but the one after "four" stays.
  EXPECT_THAT(QwSplitQuoted("one,\" two, three\" ;;four ", ",;"),
              Optional(ElementsAre("one", "two, three", "four ")));
  EXPECT_FALSE(QwSplitQuoted(QxStr('x', 16385), ","));
}

TEST(StringUtil, NeverSearchesAReplacement) {
  QxStr text = "bAnana";
  // An empty search text matches nowhere and counts as nothing replaced.
  EXPECT_FALSE(QwStrReplace(text, "", "x", Occurrences::kAll, Case::kIgnore));
  EXPECT_TRUE(QwStrReplace(text, "a", "aa", Occurrences::kFirst, Case::kMatch));
  EXPECT_EQ(text, "bAnaana");
  // Each of the four letters is doubled once. Searching the inserted text again would never end.
  EXPECT_TRUE(QwStrReplace(text, "a", "aa", Occurrences::kAll, Case::kIgnore));
  EXPECT_EQ(text, "baanaaaanaa");
}

// A DWORD written as an unsigned number reads back through a cast; a count is held at the range's
// ends.
TEST(StringUtil, ReadsNumbersWrappedOrHeldAtTheRangesEnds) {
  const struct {
    const char* text;
    // Taken modulo 2 to the 32nd, so 4294967297 gives 1; the saturated form stops at 2147483647.
    long wrapped;
    long saturated;
  } cases[] = {
      {" \t+42x", 42, 42},
      {"-17", -17, -17},
      {"abc", 0, 0},
      {"4294967295", -1, 2147483647},
      {"4294967297", 1, 2147483647},
      {"-2147483648", -2147483647 - 1, -2147483647 - 1},
      {"-4294967297", -1, -2147483647 - 1},
      {"123456789012345678901234567890", 1312754386, 2147483647},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseLong(c.text), c.wrapped) << c.text;
    EXPECT_EQ(ParseLongSaturated(c.text), c.saturated) << c.text;
  }
}

TEST(StringUtil, ConvertsHex) {
  const Bytes bytes = {0x0A, 0xFF};
  EXPECT_EQ(QwHexToBytes("0aFF"), bytes);
  // An odd number of digits gives no result at all.
  EXPECT_FALSE(QwHexToBytes("0aF"));
  EXPECT_EQ(QwBytesToHex(bytes), "0aff");
  EXPECT_EQ(QwHexDump(bytes, HexCount::kWith), "2 - 0A FF ");
  EXPECT_EQ(QwHexDump(bytes, HexCount::kWithout, 7), "0A ");
}

TEST(StringSet, WalksItsEntriesInOrder) {
  QxStrSet set;
  EXPECT_TRUE(set.Add("b"));
  EXPECT_TRUE(set.Add("A"));
  // Differs from "A" only in case, so the first spelling stays and the duplicate count rises.
  EXPECT_FALSE(set.Add("a"));
  EXPECT_EQ(set.GetDuplicateCount(), 1u);

  std::unique_ptr<QxStrSet::Position> position;
  EXPECT_EQ(set.GetNext(position), "A");
  // Adding in mid-walk leaves the position usable, and the new entry is still reached.
  EXPECT_TRUE(set.Add("c"));
  EXPECT_EQ(set.GetNext(position), "b");
  EXPECT_EQ(set.GetNext(position), "c");
  EXPECT_FALSE(set.GetNext(position));
  EXPECT_FALSE(position);

  QxIterator<QxStrSet::Texts> none(nullptr);
  EXPECT_FALSE(none.Next());
}

TEST(StringUtil, EscapesXml) {
  // XML 1.0 doesn't allow the character 01, so it is dropped, while the tab is kept.
  EXPECT_EQ(QxEscapeXmlText("<a b=\"'\">&\x01\t\xE9"), "&lt;a b=&quot;&apos;&quot;&gt;&amp;\t\xE9");
}

}  // namespace
