#include "cross/util/files/file_reading.h"

#include "cross/util/xml/xml_tree.h"
#include "tests/support/test.h"
#include "tests/support/test_folder.h"
#include "tests/support/unix_command.h"

namespace {

// A writer that rewrites the file in place, as another program might, while it holds it.
UniqueHandle HoldForWriting(const QxStr& path) {
  return UniqueHandle(CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, 0, nullptr));
}

TEST(FileReading, RefusesWhatIsNoDiskFileAtOnce) {
  const TestFolder folder;
  ASSERT_EQ(RunUnixCommand(folder.Path(), "mkfifo pipe"), 0);
  // COM1 is the host's first serial port, if it has one, whose read would wait for data.
  for (const QxStr& device :
       {QxStr("NUL"), QxStr("COM1"), QxStr("\\\\.\\COM1"), folder.Path("pipe")}) {
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(QwOpenForReading(device, ReadSharing::kWithWriters)) << device.c_str();
    EXPECT_NE(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS)) << device.c_str();
    EXPECT_FALSE(QwOpenStreamForReading(device, ReadSharing::kWithWriters, "r")) << device.c_str();
  }
  // Wine's deletion of a pipe would wait for a writer to open it.
  EXPECT_EQ(RunUnixCommand(folder.Path(), "rm pipe"), 0);
  const QxStr file = folder.Write("file.txt", "line\r\n");
  const UniqueFile text = QwOpenStreamForReading(file, ReadSharing::kReadersOnly, "r");
  ASSERT_TRUE(text);
  char line[16] = {};
  ASSERT_TRUE(std::fgets(line, sizeof line, text.Get()));
  EXPECT_STREQ(line, "line\n");
}

// A reader that denies writing never sees a rewrite in place; one of another program's files
// shares it with the program.
TEST(FileReading, SharesWithWritersOnlyWhenAskedTo) {
  const TestFolder folder;
  const QxStr path = folder.Write("report.xml", "<a/>");
  {
    const UniqueHandle writer = HoldForWriting(path);
    ASSERT_TRUE(writer);
    EXPECT_FALSE(QwOpenForReading(path, ReadSharing::kReadersOnly));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_TRUE(QwOpenForReading(path, ReadSharing::kWithWriters));
    QwXMLTree tree;
    EXPECT_FALSE(tree.LoadFile(path, XmlTrim::kYes, IfMissing::kFail));
  }
  const UniqueHandle reader = QwOpenForReading(path, ReadSharing::kReadersOnly);
  ASSERT_TRUE(reader);
  EXPECT_FALSE(HoldForWriting(path));
  // Other readers read on.
  EXPECT_TRUE(QwOpenForReading(path, ReadSharing::kReadersOnly));
  QwXMLTree tree;
  EXPECT_TRUE(tree.LoadFile(path, XmlTrim::kYes, IfMissing::kFail));
}

}  // namespace
