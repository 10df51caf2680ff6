/*
 * Checks opening, reading, appending to and converting text files in ANSI, UTF-8 and UTF-16. The
 * mark at a file's start decides its encoding, which the opening call hands back and the caller
 * then passes to each read or write. Lines come back in the ANSI code page, and one that exceeds
 * the size arrives in pieces that never split a character. To manage that, the reader moves the
 * stream back, so its position has to be right in text mode as well as in binary.
 */
#include "cross/util/textfiles/text_file.h"

#include "tests/support/test.h"
#include "tests/support/test_folder.h"

namespace {

using namespace std::string_literals;

class TextFile : public testing::Test {
 protected:
  std::vector<QxStr> ReadLines(const QxStr& name, std::size_t size) const {
    Encoding encoding = Encoding::kAnsi;
    // Binary mode keeps line ends as they are in the file, so the sizes the tests give apply to
    // its real bytes.
    const UniqueFile file = QwOpenTextFile(folder_.Path(name), "rb", &encoding);
    std::vector<QxStr> lines;
    while (const std::optional<QxStr> line = QwReadTextLine(file.Get(), encoding, size)) {
      lines.push_back(*line);
    }
    return lines;
  }

  TestFolder folder_;
};

TEST_F(TextFile, TakesTheEncodingFromTheMark) {
  const struct {
    std::string bytes;
    Encoding encoding;
    // Neither a big-endian mark nor an incomplete UTF-8 one is recognized; their bytes stay in the
    // text. An empty file has no line at all, which differs from an empty line.
    std::optional<QxStr> first_line;
  } kCases[] = {
      {"\xEF\xBB\xBF"
       "a\xC3\xA9\r\nb",
       Encoding::kUtf8, "a\xE9\n"},
      {"\xFF\xFE"
       "a\0\xE9\0\n\0b\0"s,
       Encoding::kUtf16, "a\xE9\n"},
      {"\xFE\xFF"
       "a",
       Encoding::kAnsi,
       "\xFE\xFF"
       "a"},
      {"\xEF\xBB", Encoding::kAnsi, "\xEF\xBB"},
      {"", Encoding::kAnsi, std::nullopt},
  };
  for (const auto& [bytes, expected, first_line] : kCases) {
    const QxStr path = folder_.Write("in.txt", bytes);
    // Starts as something other than ANSI, so that a file without a mark has to set it.
    Encoding encoding = Encoding::kUtf8;
    const UniqueFile file = QwOpenTextFile(path, "r", &encoding);
    ASSERT_TRUE(file);
    // Looking for a mark in a short or empty file must not leave an error behind after a
    // successful open.
    EXPECT_EQ(GetLastError(), 0u);
    EXPECT_EQ(encoding, expected) << testing::PrintToString(bytes);
    EXPECT_EQ(QwReadTextLine(file.Get(), encoding), first_line) << testing::PrintToString(bytes);
  }
  Encoding encoding = Encoding::kAnsi;
  EXPECT_FALSE(QwOpenTextFile(folder_.Path("missing.txt"), "r", &encoding));
  EXPECT_FALSE(QwOpenTextFile(folder_.Path("in.txt"), "x", &encoding));
  EXPECT_EQ(QwReadTextFile(folder_.Path("missing.txt")), "");
}

TEST_F(TextFile, WritesTheMarkAndTheTextOfItsEncoding) {
  // Text mode turns line feeds into CR LF, except in UTF-16, which is written in binary.
  const struct {
    Encoding encoding;
    std::string bytes;
    QxStr text;
  } kCases[] = {
      {Encoding::kAnsi, "a\xE9\r\n", "a\xE9\r\n"},
      {Encoding::kUtf8,
       "\xEF\xBB\xBF"
       "a\xC3\xA9\r\n",
       "a\xE9\r\n"},
      {Encoding::kUtf16,
       "\xFF\xFE"
       "a\0\xE9\0\n\0"s,
       "a\xE9\n"},
  };
  // Copied and not bound by reference, because opening takes the encoding's address and may change
  // it.
  for (auto [encoding, bytes, text] : kCases) {
    const QxStr path = folder_.Path("out.txt");
    {
      const UniqueFile file = QwOpenTextFile(path, "w", &encoding);
      // Counts characters, not bytes: "a", the accented letter and the line feed, whatever the
      // encoding makes of them.
      EXPECT_EQ(QwFilePrintf(file.Get(), encoding, "a%s\n", "\xE9"), 3u);
    }
    EXPECT_EQ(ReadFileBytes(path), bytes);
    // The whole-file reader doesn't translate line ends, so the CR written in text mode comes
    // back.
    EXPECT_EQ(QwReadTextFile(path), text);
  }
}

TEST_F(TextFile, AppendsInTheFilesEncodingUnlessConvertingIt) {
  const struct {
    std::optional<std::string> existing;
    Encoding wanted;
    Convert convert;
    // The encoding handed back. Without conversion an existing file keeps its own, so the wanted
    // one applies only to a new file.
    Encoding used;
    std::string bytes;
  } kCases[] = {
      {"a\n", Encoding::kUtf8, Convert::kNo, Encoding::kAnsi, "a\n\xE9\r\n"},
      {"a\n", Encoding::kUtf8, Convert::kYes, Encoding::kUtf8,
       "\xEF\xBB\xBF"
       "a\n\xC3\xA9\r\n"},
      {"\xFF\xFE"
       "a\0"s,
       Encoding::kUtf16, Convert::kNo, Encoding::kUtf16,
       "\xFF\xFE"
       "a\0\xE9\0\n\0"s},
      {std::nullopt, Encoding::kUtf8, Convert::kNo, Encoding::kUtf8, "\xEF\xBB\xBF\xC3\xA9\r\n"},
  };
  for (const auto& [existing, wanted, convert, used, bytes] : kCases) {
    const QxStr path = folder_.Path("log.txt");
    // The previous case's file would otherwise remain for the case that expects none.
    DeleteFileA(path.c_str());
    if (existing) folder_.Write("log.txt", *existing);
    Encoding encoding = wanted;
    {
      const UniqueFile file = QwOpenTextFile(path, "a", &encoding, convert);
      QwWriteText("\xE9\n", file.Get(), encoding);
    }
    // Writing must use this value and not the wanted one, or a file would end up with mixed
    // encodings.
    EXPECT_EQ(encoding, used);
    EXPECT_EQ(ReadFileBytes(path), bytes) << testing::PrintToString(existing);
  }
}

TEST_F(TextFile, ReadsLongLinesInWholeCharacters) {
  folder_.Write("utf8.txt",
                "\xEF\xBB\xBF"
                "ab\xE2\x82\xAC"
                "cd\n");
  // A size of 5 leaves four bytes beside the null. "ab" and the three-byte euro sign need five, so
  // the sign moves to the next piece, where it becomes the single byte 80.
  EXPECT_THAT(ReadLines("utf8.txt", 5), testing::ElementsAre("ab",
                                                             "\x80"
                                                             "c",
                                                             "d\n"));
  folder_.Write("cut.txt",
                "\xEF\xBB\xBF"
                "ab\xE2\x82");
  // The sequence cut off by the file's end still gives a piece, though an empty one, before
  // reading stops.
  EXPECT_THAT(ReadLines("cut.txt", 5), testing::ElementsAre("ab", ""));
  folder_.Write("utf16.txt",
                "\xFF\xFE"
                "a\0\x3D\xD8\x00\xDE"s);
  // The pair stays whole, whatever the code page makes of it.
  const auto unmapped = [](const QxStr& line) { return line.View().starts_with('?'); };
  // Two units fit. "a" and half of the surrogate pair would fill them, so "a" comes alone and the
  // pair follows.
  EXPECT_THAT(ReadLines("utf16.txt", 3), testing::ElementsAre("a", testing::Truly(unmapped)));

  const struct {
    std::string piece;
    bool resolved;
    std::string kept;
  } kCases[] = {
      {"a\xF0\x9F\x98\x80", true, "a\xF0\x9F\x98\x80"},
      {"a\xF0\x9F\x98", true, "a"},
      {"a\xC3", true, "a"},
      {"a\x80\x80\x80\x80", false, "a\x80\x80\x80\x80"},
      {"a\xFF", false, "a\xFF"},
  };
  for (auto [piece, resolved, kept] : kCases) {
    const QxStr path = folder_.Write("piece.txt", piece);
    const UniqueFile file(std::fopen(path.c_str(), "rb"));
    // Puts the stream where it would be just after the piece was read.
    std::fseek(file.Get(), 0, SEEK_END);
    // False means that the end of the piece isn't the start of any valid sequence; then neither
    // the piece nor the stream is changed.
    EXPECT_EQ(QwTrimPartialUtf8(piece, file.Get()), resolved);
    EXPECT_EQ(piece, kept);
    // The bytes taken off must be read again: for "a" and three bytes of a four-byte sequence, the
    // stream goes back from 4 to 1.
    EXPECT_EQ(std::ftell(file.Get()), static_cast<long>(kept.size()));
  }
}

TEST_F(TextFile, CutsLongLinesAlikeInTextAndBinaryMode) {
  // Enough lines to refill the stream's buffer, each cut inside its euro sign.
  const struct {
    const char* mode;
    // In text mode a CR LF is read as one character, so stepping back by the number of characters
    // read can miss the right byte.
    const char* line_end;
    const char* read_end;
  } kCases[] = {
      {"r", "\n", "\n"},
      {"r", "\r\n", "\n"},
      {"rb", "\n", "\n"},
      {"rb", "\r\n", "\r\n"},
  };
  for (const auto& [mode, line_end, read_end] : kCases) {
    std::string bytes = "\xEF\xBB\xBF";
    QxStr expected;
    for (int line = 0; line < 1000; ++line) {
      // A size of 7 leaves six bytes, "line" and two of the euro sign's three.
      bytes += "line\xE2\x82\xAC" + std::to_string(line) + line_end;
      expected += "line\x80" + QxStr(std::to_string(line)) + read_end;
    }
    Encoding encoding = Encoding::kAnsi;
    const UniqueFile file = QwOpenTextFile(folder_.Write("long.txt", bytes), mode, &encoding);
    QxStr read;
    // Bounded: a reader that loses its place may read the same piece for ever.
    while (read.GetLength() <= expected.GetLength()) {
      const std::optional<QxStr> piece = QwReadTextLine(file.Get(), encoding, 7);
      if (!piece) break;
      read += *piece;
    }
    EXPECT_EQ(read, expected) << mode << testing::PrintToString(line_end);
  }
}

TEST_F(TextFile, ConvertsWholeFiles) {
  const QxStr source = folder_.Write("source.txt", "a\xE9\r\nb");
  const QxStr utf16 = folder_.Path("utf16.txt");
  // Only the encoding changes: the CR LF stays, and the last line gains no line end.
  ASSERT_TRUE(QwConvertTextFile(source, utf16, Encoding::kUtf16));
  EXPECT_EQ(ReadFileBytes(utf16),
            "\xFF\xFE"
            "a\0\xE9\0\r\0\n\0b\0"s);
  EXPECT_EQ(ReadFileBytes(source), "a\xE9\r\nb");

  // An empty target converts the file in place. The second round starts from UTF-8 and must not
  // add another mark.
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(QwConvertTextFile(utf16, {}, Encoding::kUtf8));
    EXPECT_EQ(ReadFileBytes(utf16),
              "\xEF\xBB\xBF"
              "a\xC3\xA9\r\nb");
  }
  // The target exists already and is replaced as a whole.
  ASSERT_TRUE(QwConvertTextFile(utf16, source, Encoding::kUtf8));
  EXPECT_EQ(ReadFileBytes(source),
            "\xEF\xBB\xBF"
            "a\xC3\xA9\r\nb");
  EXPECT_FALSE(QwConvertTextFile(folder_.Path("missing.txt"), source, Encoding::kAnsi));
  EXPECT_FALSE(QwConvertTextFile({}, source, Encoding::kAnsi));
  // A conversion without a readable source must leave the existing target as it was.
  EXPECT_EQ(ReadFileBytes(source),
            "\xEF\xBB\xBF"
            "a\xC3\xA9\r\nb");
}

}  // namespace
