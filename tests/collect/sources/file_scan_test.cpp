#include "collect/sources/file_scan.h"

#include "cross/util/base/handle.h"
#include "cross/util/diagnostics/error_codes.h"
#include "cross/util/paths/path.h"
#include "tests/support/test.h"
#include "tests/support/test_folder.h"
#include "tests/support/unix_command.h"

namespace {

std::vector<QxStr> Paths(const std::vector<QxFoundFile>& found) {
  std::vector<QxStr> paths;
  for (const QxFoundFile& file : found) paths.push_back(file.path);
  std::sort(paths.begin(), paths.end(),
            [](const QxStr& a, const QxStr& b) { return a.Compare(b) < 0; });
  return paths;
}

void SetLastWrite(const QxStr& path, const SYSTEMTIME& local) {
  SYSTEMTIME utc;
  ASSERT_TRUE(TzSpecificLocalTimeToSystemTime(nullptr, &local, &utc));
  FILETIME time;
  ASSERT_TRUE(SystemTimeToFileTime(&utc, &time));
  const UniqueHandle file(CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(file);
  ASSERT_TRUE(SetFileTime(file.Get(), nullptr, nullptr, &time));
}

TEST(FileScan, PropertiesComeFromTheListingAndTheVersionResource) {
  TestFolder folder;
  const QxStr path = folder.Write("plain.txt", std::string(1234, 'x'));
  SetLastWrite(path, SYSTEMTIME{2010, 3, 0, 3, 14, 5, 0, 0});

  QxFileRecord record;
  ASSERT_TRUE(QxGetFileProperties(path, record));
  EXPECT_EQ(record.name, "plain.txt");
  EXPECT_EQ(record.directory, folder.Path());
  EXPECT_EQ(record.size, 1234u);
  EXPECT_EQ(record.modified_time_formatted, "3/3/2010 02:05 PM");
  EXPECT_EQ(record.modified_time.GetLength(), 24u);
  EXPECT_TRUE(record.modified_time.View().ends_with("ffffffff"));
  EXPECT_EQ(record.file_version, "0.0.0.0");
  EXPECT_EQ(record.product_name, "");

  char program[MAX_PATH];
  GetModuleFileNameA(nullptr, program, MAX_PATH);
  ASSERT_TRUE(QxGetFileProperties(program, record));
  EXPECT_GT(record.size, 0u);

  // A file that isn't there has a name and nothing more; a path without a folder has nothing.
  ASSERT_TRUE(QxGetFileProperties(folder.Path("gone.txt"), record));
  EXPECT_EQ(record.size, 0u);
  EXPECT_EQ(record.modified_time, "");
  EXPECT_FALSE(QxGetFileProperties("plain.txt", record));
}

TEST(FileScan, TimesOnTheClockReadFromOneToTwelve) {
  const struct {
    WORD hour;
    const char* text;
  } cases[] = {{0, "1/2/2026 12:07 AM"},
               {11, "1/2/2026 11:07 AM"},
               {12, "1/2/2026 12:07 PM"},
               {23, "1/2/2026 11:07 PM"}};
  for (const auto& c : cases) {
    EXPECT_EQ(QxFormatLocalTime(SYSTEMTIME{2026, 1, 5, 2, c.hour, 7, 0, 0}), c.text);
  }
}

TEST(FileScan, APatternWalkFindsEachMatchingFileOnceBelowTheDirectory) {
  TestFolder folder;
  folder.Write("data\\a.log", "a");
  folder.Write("data\\sub\\b.TXT", "b");
  folder.Write("data\\sub\\deeper\\c.bin", "c");
  std::vector<QxFoundFile> found;
  EXPECT_TRUE(QxWalkDirectory(folder.Path("data\\"), found, {"*.log", "*.txt", "a.*"}, true));
  EXPECT_EQ(Paths(found),
            (std::vector<QxStr>{folder.Path("data\\a.log"), folder.Path("data\\sub\\b.TXT")}));
  found.clear();
  EXPECT_TRUE(QxWalkDirectory(folder.Path("data\\"), found, {"*"}, false));
  EXPECT_EQ(Paths(found), std::vector<QxStr>{folder.Path("data\\a.log")});

  std::vector<QxFileRecord> records;
  EXPECT_TRUE(QxScanFiles(folder.Path("data\\"), "*.bin,,*.log", records));
  ASSERT_EQ(records.size(), 2u);
  EXPECT_TRUE(QxWalkDirectory(folder.Path("missing\\"), found, {"*"}, true));
}

TEST(FileScan, PathsTooLongAreRecordedAndSkipped) {
  TestFolder folder;
  const QxStr base = folder.Path();
  const std::size_t inside_x = base.GetLength() + 2;
  // A directory of 258 characters, whose search pattern would pass the limit.
  const std::string deep(258 - inside_x - 1, 'd');
  // A file whose path and terminator would need 261 characters, beside one that fits.
  const std::string wide(260 - inside_x, 'f');
  ASSERT_EQ(RunUnixCommand(base, "mkdir -p 'x/" + deep + "' && touch 'x/" + wide +
                                     "' 'x/kept.txt' && touch z.txt"),
            0);
  folder.Write("y\\later.txt", "l");

  std::vector<QxFoundFile> found;
  EXPECT_FALSE(QxWalkDirectory(base, found, {"*"}, true));
  EXPECT_EQ(Paths(found),
            (std::vector<QxStr>{base + "x\\kept.txt", base + "y\\later.txt", base + "z.txt"}));
  const std::vector<DWORD> errors = TakeErrorCodes();
  EXPECT_EQ(errors, (std::vector<DWORD>{kErrBufferTooSmall, kErrBufferTooSmall}));

  found.clear();
  EXPECT_FALSE(QxWalkDirectory(QxStr(std::string(kPathCapacity - 2, 'c')), found, {"*"}, true));
  EXPECT_EQ(TakeErrorCodes(), std::vector<DWORD>{kErrBufferTooSmall});
}

TEST(FileScan, ALinkBackToAnAncestorIsNotWalkedAgain) {
  TestFolder folder;
  folder.Write("top\\a.txt", "a");
  folder.Write("top\\sub\\b.txt", "b");
  ASSERT_EQ(RunUnixCommand(folder.Path(), "ln -s .. top/sub/loop && ln -s ../sub top/sub/same"), 0);
  std::vector<QxFoundFile> found;
  EXPECT_TRUE(QxWalkDirectory(folder.Path("top\\"), found, {"*.txt"}, true));
  EXPECT_EQ(Paths(found),
            (std::vector<QxStr>{folder.Path("top\\a.txt"), folder.Path("top\\sub\\b.txt")}));
}

TEST(FileScan, AllExeFindsProgramsByTheirEnding) {
  TestFolder folder;
  folder.Write("Tools\\x.EXE", "MZ");
  folder.Write("Tools\\y.cmd", "echo");
  folder.Write("Tools\\z.exe.lnk", "L");
  std::vector<QxFileRecord> records;
  EXPECT_TRUE(QxScanAllExe(folder.Path(), records, true));
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].name, "x.EXE");
  EXPECT_EQ(records[0].directory, folder.Path("Tools\\"));
}

}  // namespace
