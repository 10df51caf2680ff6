#include "report/issue_file_reader.h"
#include "report/issue_file_writer.h"
#include "report/value_encoder.h"
#include "tests/support/report_fixture.h"
#include "tests/support/test.h"
#include "tests/support/test_folder.h"

namespace {

// "Japanese" in Shift-JIS, whose second character has a trail byte that reads as "{".
const QxStr kJapanese = "\x93\xfa\x96\x7b\x8c\xea";

TEST(IssueFileCp932, KeepsDoubleByteTextThroughAWriteAndARead) {
  ASSERT_EQ(GetACP(), 932u);
  EXPECT_EQ(QxEncodeXmlValue(kJapanese + "<&>"), kJapanese + "&lt;&amp;&gt;");

  const TestFolder folder;
  QxIssueDocument document;
  document.problemDescription = kJapanese;
  document.AddInstance(MakeInstance(kJapanese, kJapanese, {{"Text", kJapanese.c_str()}}));
  ASSERT_TRUE(QxWriteIssueFile(folder.Path("issue.xml"), document));
  EXPECT_THAT(folder.Read("issue.xml"), testing::HasSubstr("\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"));

  QxIssueDocument read;
  QxStr error;
  ASSERT_EQ(QxReadIssueFile(folder.Path("issue.xml"), read, error), kIssueReadOk);
  EXPECT_EQ(read.problemDescription, kJapanese);
  QxStr value;
  EXPECT_TRUE(QxGetInstanceProperty(read, kJapanese, kJapanese, "text", value));
  EXPECT_EQ(value, kJapanese);
}

}  // namespace
