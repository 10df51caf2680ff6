/*
 * Checks that text functions treat double-byte characters of code page 932 as units, though their
 * second bytes look like ASCII characters. Searching, case folding, URL handling, command lines
 * and line reading are each given such a byte where a bytewise version would go wrong. Positions
 * and sizes still count bytes.
 */
#include "cross/util/location/url_encode.h"
#include "cross/util/text/command_line.h"
#include "cross/util/text/url_accounts.h"
#include "cross/util/textfiles/text_file.h"
#include "tests/support/test.h"
#include "tests/support/test_folder.h"

namespace {

// Double-byte characters whose trail bytes are a backslash, "A" and "a".
const QxStr kBackslashTrail = "\x95\x5C";
const QxStr kUpperTrail = "\x83\x41";
const QxStr kLowerTrail = "\x83\x61";

TEST(MultibyteCp932, ATrailByteIsNoBackslash) {
  // Under another code page these bytes are separate characters and the expectations below mean
  // nothing, so the test stops here.
  ASSERT_EQ(GetACP(), 932u);
  // The bytes are 95 5C 5C 95 5C, and only the middle 5C is a backslash.
  const QxStr path = kBackslashTrail + "\\" + kBackslashTrail;
  EXPECT_EQ(path.Find('\\'), 2u);
  EXPECT_EQ(path.ReverseFind('\\'), 2u);
  EXPECT_EQ(QwStrCountChar(path, '\\'), 1u);
  EXPECT_FALSE(QwEndsWithNoCase(path, "\\"));
  EXPECT_EQ(QxStr(path).TrimRight('\\'), path);
  EXPECT_EQ(QxStr(path).Replace('\\', '/'), kBackslashTrail + "/" + kBackslashTrail);
  // Four bytes would split the last character, so three are kept.
  EXPECT_EQ(CutToLength(path, 4), kBackslashTrail + "\\");
  EXPECT_TRUE(path.Match("?\\?"));
}

TEST(MultibyteCp932, ATrailByteIsNoLetter) {
  // Folding byte by byte would turn 41 into 61 and make these two characters equal.
  EXPECT_NE(kUpperTrail.CompareNoCase(kLowerTrail), 0);
  EXPECT_FALSE(kUpperTrail.MatchNoCase(kLowerTrail));
  EXPECT_EQ(QxStr(kUpperTrail).MakeLower(), kUpperTrail);
  // The 41 at index 1 is a trail byte, so the match is the "a" at 2.
  EXPECT_EQ(QwStrFindNoCase(kUpperTrail + "a", "A"), 2u);
  EXPECT_TRUE(EqualsNoCase("\x82\x60", "\x82\x81"));  // Full-width A and a.
}

TEST(MultibyteCp932, ATrailByteNeitherEndsNorMarksAUrlsAccount) {
  // The full-width blank's trail byte is "@".
  const QxStr blank = "\x81\x40";
  EXPECT_EQ(QwHideUrlAccounts("http://h" + blank + "st/a@b"), "http://h" + blank + "st/a@b");
  // A backslash ends a URL's host part, so a trail byte taken for one would leave the password in
  // the text.
  EXPECT_EQ(QwHideUrlAccounts("http://u" + kBackslashTrail + ":pw@host/a"), "http://host/a");
}

TEST(MultibyteCp932, ATrailByteEscapesNothing) {
  EXPECT_EQ(QwUrlEncodeEx(kBackslashTrail + "a-", 0, Encoding::kAnsi), "%95%5ca-");
  // Taken for a backslash, the trail byte would escape the quote and split "b c" at its blank.
  EXPECT_THAT(QwSplitCommandLine("p " + kBackslashTrail + "\"b c\"").arguments,
              testing::ElementsAre("p", kBackslashTrail + "b c"));
}

TEST(MultibyteCp932, LinesComeInWholeCharacters) {
  const TestFolder folder;
  const struct {
    QxStr bytes;
    // Includes the null: 4 leaves three bytes, enough for "a" and one double-byte character but
    // not for two.
    std::size_t size;
    std::vector<QxStr> lines;
  } kCases[] = {
      {"a" + kBackslashTrail + kBackslashTrail, 4, {"a" + kBackslashTrail, kBackslashTrail}},
      // Read in text mode, and cut before lines that end in bare line feeds.
      {"ab" + kBackslashTrail + "\nx\n", 4, {"ab", kBackslashTrail + "\n", "x\n"}},
      // Three characters U+8868, which take two bytes each.
      {std::string("\xFF\xFE\x68\x88\x68\x88\x68\x88", 8),
       5,
       {kBackslashTrail + kBackslashTrail, kBackslashTrail}},
  };
  for (const auto& [bytes, size, lines] : kCases) {
    Encoding encoding = Encoding::kAnsi;
    const UniqueFile file = QwOpenTextFile(folder.Write("in.txt", bytes), "r", &encoding);
    std::vector<QxStr> read;
    // Reads at most one line more than expected, which shows a surplus line and ends even if the
    // reader doesn't.
    while (read.size() <= lines.size()) {
      const std::optional<QxStr> line = QwReadTextLine(file.Get(), encoding, size);
      if (!line) break;
      read.push_back(*line);
    }
    EXPECT_EQ(read, lines);
  }
}

}  // namespace
