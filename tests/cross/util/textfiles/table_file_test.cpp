/*
 * Checks tables kept as delimited text, one row to a line, with an optional header of a name and a
 * number. Splitting gives each field its index as key, and reading gives each row a numbered key.
 * Writing and reading are checked against the same field lists, in different encodings.
 */
#include "cross/util/textfiles/table_file.h"

#include "cross/util/config/context.h"
#include "tests/support/test.h"
#include "tests/support/test_folder.h"

namespace {

using testing::ElementsAre;

// Builds the expected list with keys counted from 0, as the splitter numbers its fields.
QxKVList Fields(std::initializer_list<const char*> values) {
  QxKVList fields;
  int index = 0;
  for (const char* value : values) fields.AddIndexedValue(index++, value);
  return fields;
}

TEST(TableFile, SplitsFieldsAtTheDelimiterAndLineEnds) {
  const struct {
    const char* text;
    // Empty fields are kept, so "|" and a line feed give two. A delimiter at the very end of the
    // text opens no further field, and a line feed in mid-text separates fields as well.
    QxKVList fields;
  } cases[] = {
      {"a||b\n", Fields({"a", "", "b"})},
      {"a|b", Fields({"a", "b"})},
      {"|\n", Fields({"", ""})},
      {"a\nb|", Fields({"a", "b"})},
      {"", {}},
  };
  for (const auto& [text, fields] : cases) EXPECT_EQ(QxSplitToList(text, '|'), fields) << text;
}

TEST(TableFile, WritesAndReadsRowsBelowAHeader) {
  const TestFolder folder;
  const QxStr path = folder.Write("table.cat", "old");
  // The keys only order the rows and aren't written, which is why five digits here come back as
  // eight.
  const QxKVListMap table = {{"00000", Fields({"x", "", "y"})}, {"00001", Fields({"\xE9"})}};
  ASSERT_TRUE(QxWriteTableFile(path, '|', table, QxTableHeader{"RI", 2}));
  EXPECT_EQ(folder.Read("table.cat"),
            "\xEF\xBB\xBF"
            "RI 2\r\nx||y\r\n\xC3\xA9\r\n");
  EXPECT_THAT(folder.List(), ElementsAre("table.cat"));

  QxKVListMap read;
  // The header's name is matched without regard to case, and the result is the number that follows
  // it.
  EXPECT_EQ(QxReadTableFile(path, '|', read, "ri"), 2u);
  EXPECT_EQ(read,
            (QxKVListMap{{"00000000", Fields({"x", "", "y"})}, {"00000001", Fields({"\xE9"})}}));

  QxKVListMap unread;
  EXPECT_FALSE(QxReadTableFile(path, '|', unread, "XX"));
  EXPECT_FALSE(QxReadTableFile(folder.Path("missing.cat"), '|', unread, "RI"));
  EXPECT_FALSE(QxReadTableFile(folder.Path("missing.cat"), '|', unread));
}

TEST(TableFile, WritesInTheContextsEncoding) {
  const TestFolder folder;
  // Swapped for an empty table and put back at the end, since later tests share it.
  const ZkcContextTable saved = ZkcExchangeContextTable({});
  ZkcSetContextValue("Encoding", "MB");
  EXPECT_TRUE(QxWriteTableFile(folder.Path("t.cat"), ',', {{"0", Fields({"\xE9", "b"})}}));
  EXPECT_EQ(folder.Read("t.cat"), "\xE9,b\r\n");
  ZkcExchangeContextTable(saved);
}

TEST(TableFile, ReadsAFileWithoutAHeaderAndKeepsLongRowsWhole) {
  const TestFolder folder;
  const std::string field(10000, 'f');
  // Without a header name to look for, "RI 2" is an ordinary row. The 10,000 characters check that
  // a long row isn't broken into several.
  const QxStr path = folder.Write("rows.txt", "RI 2\n" + field + ",b\n");
  QxKVListMap table;
  EXPECT_TRUE(QxReadTableFile(path, ',', table));
  EXPECT_EQ(table, (QxKVListMap{{"00000000", Fields({"RI 2"})},
                                {"00000001", Fields({field.c_str(), "b"})}}));
}

TEST(TableFile, ReadsRowsTheSameInEachEncoding) {
  const TestFolder folder;
  const std::string files[] = {
      "a|\xE9\r\n",
      "\xEF\xBB\xBF"
      "a|\xC3\xA9\r\n",
      {"\xFF\xFE"
       "a\0|\0\xE9\0\r\0\n\0",
       12},
  };
  for (const std::string& bytes : files) {
    QxKVListMap table;
    EXPECT_TRUE(QxReadTableFile(folder.Write("t.txt", bytes), '|', table));
    EXPECT_EQ(table, (QxKVListMap{{"00000000", Fields({"a", "\xE9"})}}));
  }
}

TEST(TableFile, WantsAHeaderOfExactlyANameAndANumber) {
  const TestFolder folder;
  // The number is missing, isn't numeric, or the whole line is empty; each has to fail.
  for (const char* header : {"RI\n", "RI two\n", "\n"}) {
    QxKVListMap table;
    EXPECT_FALSE(QxReadTableFile(folder.Write("t.cat", header), '|', table, "RI")) << header;
  }
}

}  // namespace
