#include "cross/util/paths/path_lookup.h"

#include "cross/util/paths/path.h"
#include "tests/support/test.h"
#include "tests/support/test_folder.h"

namespace {

QxStr ShortPathOf(const QxStr& path) {
  char short_path[MAX_PATH];
  const DWORD length = GetShortPathNameA(path.c_str(), short_path, MAX_PATH);
  return length == 0 || length >= MAX_PATH ? QxStr() : QxStr(short_path, length);
}

TEST(PathLookup, TellsDirectoriesFromFiles) {
  const TestFolder folder;
  const QxStr file = folder.Write("file.txt", "x");
  EXPECT_TRUE(QwDirectoryExists(folder.Path()));
  EXPECT_TRUE(QwDirectoryExists(folder.Path().Slice(0, folder.Path().GetLength() - 1)));
  EXPECT_TRUE(QwIsDirWithBackslash(folder.Path()));
  EXPECT_FALSE(QwDirectoryExists(file));
  EXPECT_FALSE(QwDirectoryExists(file + "\\"));
  EXPECT_FALSE(QwDirectoryExists(folder.Path("missing")));
  EXPECT_FALSE(QwDirectoryExists("//tests"));
}

TEST(PathLookup, RefusesDisguisedMachineNames) {
  for (const char* path :
       {"//host/share", "/\\host", "\\/host", "C://host", "C:\\\\host", "C:/\\h", "C:\\/h"}) {
    EXPECT_TRUE(QwIsBadPath(path, Platform::kNt)) << path;
  }
  for (const char* path : {"\\\\host\\share", "C:\\a", "C:/a", "a"}) {
    EXPECT_FALSE(QwIsBadPath(path, Platform::kNt)) << path;
  }
  const QxStr long_share = "\\\\host\\" + QxStr('s', 41) + "\\x";
  EXPECT_EQ(QwUncShareNameLength(long_share, Platform::kWin9x), 41u);
  EXPECT_TRUE(QwIsBadPath(long_share, Platform::kWin9x));
  EXPECT_FALSE(QwIsBadPath(long_share, Platform::kNt));
  EXPECT_EQ(QwUncShareNameLength("\\\\host\\" + QxStr('s', 40), Platform::kWin9x), 40u);
}

TEST(PathLookup, FindsLongNamesAndKeepsWhatItCannotFind) {
  const TestFolder folder;
  const QxStr file = folder.Write("A long directory name\\A long file name.text", "x");
  const QxStr short_file = ShortPathOf(file);
  ASSERT_NE(short_file.Find('~'), kNotFound) << short_file.c_str();
  EXPECT_EQ(QwGetLongPathName(short_file, 261), file);
  EXPECT_EQ(QwGetLongPathName(short_file, file.GetLength()), std::nullopt);

  const QxStr short_directory = ShortPathOf(folder.Path("A long directory name"));
  const QxStr missing = short_directory + "\\MISSIN~1\\x.txt";
  EXPECT_EQ(QwGetLongPathName(missing, 261), folder.Path("A long directory name\\MISSIN~1\\x.txt"));
  EXPECT_EQ(QwGetLongPathName("C:\\a\\.\\b", 261), "C:\\a\\b");
}

TEST(PathLookup, ExpandsVariablesAndMarksDirectories) {
  const TestFolder folder;
  folder.Write("sub\\file.txt", "x");
  ASSERT_TRUE(SetEnvironmentVariableA("QX_TEST_FOLDER", folder.Path().c_str()));
  EXPECT_EQ(QwExpandPath("%QX_TEST_FOLDER%sub", 261), folder.Path("sub\\"));
  EXPECT_EQ(QwExpandPath("%QX_TEST_FOLDER%sub/file.txt", 261), folder.Path("sub\\file.txt"));
  EXPECT_EQ(QwExpandPath("%QX_TEST_FOLDER%sub", folder.Path("sub").GetLength() + 1), std::nullopt);
  EXPECT_EQ(QwExpandPath("%QX_TEST_FOLDER%" + QxStr('a', 300), 261), std::nullopt);
}

TEST(PathLookup, KnowsAFileUnderEverySpellingOfItsPath) {
  const TestFolder folder;
  const QxStr file = folder.Write("A long report name.xml", "x");
  folder.Write("sub\\other.xml", "y");
  char before[MAX_PATH];
  ASSERT_TRUE(GetCurrentDirectoryA(MAX_PATH, before));
  ASSERT_TRUE(SetCurrentDirectoryA(folder.Path("sub").c_str()));
  const struct {
    QxStr spelling;
    bool same;
  } cases[] = {
      {file, true},
      {QwPathToSlashes(file), true},
      {QxStr(file).MakeUpper(), true},
      {"..\\A long report name.xml", true},
      {"../sub/.././a LONG report name.xml", true},
      {ShortPathOf(file), true},
      {"other.xml", false},
      {folder.Path("missing.xml"), false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(QwIsSameFile(c.spelling, file), c.same) << c.spelling.c_str();
  EXPECT_TRUE(
      QwIsSameFile(folder.Path("missing.xml"), QwPathToSlashes(folder.Path("Missing.xml"))));
  SetCurrentDirectoryA(before);
}

}  // namespace
