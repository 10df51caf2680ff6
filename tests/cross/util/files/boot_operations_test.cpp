#include "cross/util/files/boot_operations.h"

#include "cross/util/files/file_utils.h"
#include "tests/support/test.h"
#include "tests/support/test_folder.h"
#include "tests/support/test_registry.h"

namespace {

constexpr OsVersion kWindows98 = {Platform::kWin9x, 4, 10};
constexpr char kRunOnceKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce";

QxStr WindowsFile(const char* name) {
  char directory[MAX_PATH];
  GetWindowsDirectoryA(directory, MAX_PATH);
  return QxStr(directory) + "\\" + name;
}

QxStr TempFile(const char* name) {
  char directory[MAX_PATH];
  GetTempPathA(MAX_PATH, directory);
  return QxStr(directory) + name;
}

QxStr ShortPathOf(const QxStr& path) {
  char short_path[MAX_PATH];
  return QxStr(short_path, GetShortPathNameA(path.c_str(), short_path, MAX_PATH));
}

TEST(BootOperations, WritesEachRenameOnceInItsSection) {
  const TestFolder folder;
  const QxStr wininit = folder.Write("wininit.ini", "[Rename]\r\nC:\\OLD=C:\\NEW\r\n");
  EXPECT_TRUE(AddWininitRename(wininit, "C:\\A", "C:\\B"));
  EXPECT_TRUE(AddWininitRename(wininit, "C:\\A", "C:\\B"));
  EXPECT_TRUE(AddWininitRename(wininit, kWininitDelete, "C:\\C"));
  EXPECT_EQ(folder.Read("wininit.ini"),
            "[Rename]\r\nC:\\OLD=C:\\NEW\r\nC:\\A=C:\\B\r\nNUL=C:\\C\r\n");

  const QxStr fresh = folder.Path("fresh.ini");
  EXPECT_TRUE(AddWininitRename(fresh, "C:\\A", "C:\\B"));
  EXPECT_EQ(folder.Read("fresh.ini"), "[rename]\r\nC:\\A=C:\\B\r\n");
  EXPECT_FALSE(AddWininitRename(folder.Path("missing\\wininit.ini"), "C:\\A", "C:\\B"));
}

TEST(BootOperations, KeepsTheBatchDeletingItselfLast) {
  const TestFolder folder;
  const QxStr batch = folder.Path("_qxclean.bat");
  EXPECT_TRUE(AddBootRemoval(batch, "C:\\ONE"));
  EXPECT_TRUE(AddBootRemoval(batch, "C:\\TWO"));
  EXPECT_EQ(folder.Read("_qxclean.bat"),
            "@rmdir C:\\ONE\r\n@rmdir C:\\TWO\r\n@del " + batch + "\r\n");
}

TEST(BootOperations, ReplacesAFileInUseThroughWininitOnWindows9x) {
  const TestFolder folder;
  const QxStr source = folder.Write("source.txt", "new");
  const QxStr destination = folder.Write("destination.txt", "old");
  const QxStr wininit = WindowsFile("wininit.ini");
  ASSERT_FALSE(GetFileAttributesA(wininit.c_str()) != INVALID_FILE_ATTRIBUTES);

  EXPECT_TRUE(QwReplaceFileInUse(source, destination, Replacement::kCopy, kWindows98));
  const std::vector<QxStr> names = folder.List();
  ASSERT_EQ(names.size(), 3u);
  const QxStr temporary = ShortPathOf(folder.Path(names[0]));
  EXPECT_EQ(ReadFileBytes(wininit),
            "[rename]\r\n" + ShortPathOf(destination) + "=" + temporary + "\r\n");
  EXPECT_EQ(ReadFileBytes(temporary), "new");
  EXPECT_EQ(folder.Read("source.txt"), "new");
  DeleteFileA(wininit.c_str());

  EXPECT_FALSE(QwReplaceFileInUse(source, destination, Replacement::kCopy, {}));
}

TEST(BootOperations, RemovesADirectoryThroughTheBatchOnWindows9x) {
  const TestRegistry registry;
  const TestFolder folder;
  const QxStr directory = folder.Path("doomed");
  ASSERT_TRUE(CreateDirectoryA(directory.c_str(), nullptr));
  const QxStr batch = TempFile("_qxclean.bat");

  EXPECT_TRUE(QwDeleteAtReboot(directory, kWindows98));
  EXPECT_EQ(GetRegString(HKEY_LOCAL_MACHINE, kRunOnceKey, kBootCleanupName),
            "command.com /c " + batch);
  EXPECT_EQ(ReadFileBytes(batch),
            "@rmdir " + ShortPathOf(directory) + "\r\n@del " + batch + "\r\n");
  DeleteFileA(batch.c_str());

  const QxStr file = folder.Write("doomed.txt", "x");
  const QxStr wininit = WindowsFile("wininit.ini");
  EXPECT_TRUE(QwDeleteAtReboot(file, kWindows98));
  EXPECT_EQ(ReadFileBytes(wininit), "[rename]\r\nNUL=" + ShortPathOf(file) + "\r\n");
  DeleteFileA(wininit.c_str());
}

}  // namespace
