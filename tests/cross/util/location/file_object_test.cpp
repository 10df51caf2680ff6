#include "cross/util/location/file_object.h"

#include "cross/util/diagnostics/error_list.h"
#include "cross/util/text/string_util.h"
#include "tests/support/test.h"
#include "tests/support/test_folder.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

void SetWriteTime(const QxStr& path, const FILETIME& time) {
  const UniqueHandle file(CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(file && SetFileTime(file.Get(), nullptr, nullptr, &time)) << path.c_str();
}

class FileLocation : public testing::Test {
 protected:
  void SetUp() override { QxClearErrors(); }

  TestFolder folder_;
};

TEST(FileLocationPath, IsThePathThatTheLocationNames) {
  const struct {
    const char* location;
    const char* path;
  } cases[] = {
      {"C:/dir/a.txt", "C:\\dir\\a.txt"},
      {"\\\\server\\share\\a.txt", "\\\\server\\share\\a.txt"},
      {"file:C:\\dir\\a.txt", "C:\\dir\\a.txt"},
      {"File:relative\\a 100%20.txt", "relative\\a 100%20.txt"},
      {"file:///C:/My%20Files/a.txt", "C:\\My Files\\a.txt"},
      {"FILE://localhost/c:/a.txt", "c:\\a.txt"},
      {"file://C:/My%20Files/a.txt", "C:\\My Files\\a.txt"},
      {"file://server/share/a%2", "\\\\server\\share\\a%2"},
      {"file:///C:/a%00b", "C:\\a%00b"},
      {"file:///dir/a.txt", "\\dir\\a.txt"},
  };
  for (const auto& [location, path] : cases) {
    EXPECT_EQ(QxFileObject::PathOfLocation(location), path) << location;
  }
}

TEST_F(FileLocation, WorksOnTheFileThatAFileUrlNames) {
  const QxStr path = folder_.Write("a b.txt", "text");
  QxStr url = "file:///" + path;
  QwStrReplace(url, " ", "%20", Occurrences::kAll, Case::kMatch);
  const QxUncObjectPtr location(url);
  ASSERT_TRUE(location);
  EXPECT_TRUE(location->IsLocal());
  EXPECT_TRUE(location->Exists());
  EXPECT_EQ(location->GetLocalPath(), path);
  EXPECT_TRUE(location->GetLocalFile(folder_.Path("copy.txt")));
  EXPECT_EQ(folder_.Read("copy.txt"), "text");
}

TEST_F(FileLocation, DeletesFilesAndCountsAMissingOneAsDeleted) {
  const QxStr path = folder_.Write("a.txt", "text");
  SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY);
  EXPECT_TRUE(QxUncObjectPtr(path)->Delete());
  EXPECT_FALSE(folder_.Has("a.txt"));
  EXPECT_TRUE(QxUncObjectPtr(path)->Delete());
  EXPECT_THAT(TakeErrorCodes(), IsEmpty());

  // A missing directory is no "file not found": the delete is tried, and reports why it failed.
  EXPECT_TRUE(QxUncObjectPtr(folder_.Path("missing\\a.txt"))->Delete());
  EXPECT_THAT(TakeErrorCodes(), ElementsAre(DWORD{ERROR_PATH_NOT_FOUND}));
}

TEST_F(FileLocation, PutsAFileIntoPlace) {
  const QxStr source = folder_.Write("source.txt", "new");
  const QxStr target = folder_.Write("sub\\deeper\\target.txt", "old");
  SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_READONLY);
  // The new file is renamed into place rather than written over the old one, which a second
  // name of the old file still shows.
  const QxStr old_name = folder_.Path("old.txt");
  ASSERT_TRUE(CreateHardLinkA(old_name.c_str(), target.c_str(), nullptr));
  EXPECT_TRUE(QxUncObjectPtr(target)->PutLocalFile(source));
  EXPECT_EQ(folder_.Read("sub\\deeper\\target.txt"), "new");
  EXPECT_EQ(folder_.Read("old.txt"), "old");
  EXPECT_THAT(folder_.List("sub\\deeper"), ElementsAre("target.txt"));

  EXPECT_TRUE(QxUncObjectPtr(folder_.Path("made\\on\\the\\way.txt"))->PutLocalFile(source));
  EXPECT_EQ(folder_.Read("made\\on\\the\\way.txt"), "new");
  EXPECT_THAT(TakeErrorCodes(), IsEmpty());
}

TEST_F(FileLocation, AFailedPutLeavesTheTargetAsItWas) {
  const QxStr target = folder_.Write("target.txt", "old");
  EXPECT_FALSE(QxUncObjectPtr(target)->PutLocalFile(folder_.Path("missing.txt")));
  EXPECT_EQ(folder_.Read("target.txt"), "old");
  EXPECT_THAT(folder_.List(), ElementsAre("target.txt"));
  EXPECT_THAT(TakeErrorCodes(), ElementsAre(DWORD{ERROR_FILE_NOT_FOUND}, kErrCopyFile));
}

TEST_F(FileLocation, GetsAFileQuietlyWhenItIsMissing) {
  EXPECT_FALSE(QxUncObjectPtr(folder_.Path("missing.txt"))->GetLocalFile(folder_.Path("b.txt")));
  EXPECT_FALSE(QxUncObjectPtr(folder_.Path("missing.txt"))->GetLocalPath());
  EXPECT_THAT(TakeErrorCodes(), IsEmpty());
  EXPECT_THAT(folder_.List(), IsEmpty());
}

TEST_F(FileLocation, CopiesNothingOntoItself) {
  const QxStr path = folder_.Write("a.txt", "text");
  QxStr other_case = path;
  other_case.MakeUpper();
  const QxUncObjectPtr location(path);
  EXPECT_TRUE(location->PutLocalFile(other_case));
  EXPECT_FALSE(location->GetLocalFile(other_case));
  EXPECT_EQ(location->GetFileIfNewer(path), Fetch::kFailed);
  EXPECT_EQ(folder_.Read("a.txt"), "text");
}

TEST_F(FileLocation, GetsTheFileWhenTheLocalCopyIsNotCurrent) {
  const FILETIME older = {0x10000000, 0x01d00000};
  const FILETIME newer = {0x20000000, 0x01d00000};
  const struct {
    const char* name;
    const char* local;  // null: no local copy
    FILETIME local_time;
    Fetch result;
  } cases[] = {
      {"missing copy", nullptr, {}, Fetch::kCopied},
      {"same size, same time", "abc", older, Fetch::kUpToDate},
      {"same size, copy newer", "xyz", newer, Fetch::kUpToDate},
      {"other size", "abcd", newer, Fetch::kCopied},
      {"location newer", "abc", {0x0f000000, 0x01d00000}, Fetch::kCopied},
  };
  const QxStr path = folder_.Write("a.txt", "abc");
  SetWriteTime(path, older);
  const QxStr copy = folder_.Path("copy.txt");
  for (const auto& [name, local, local_time, result] : cases) {
    DeleteFileA(copy.c_str());
    if (local) {
      WriteFileBytes(copy, local);
      SetWriteTime(copy, local_time);
    }
    EXPECT_EQ(QxUncObjectPtr(path)->GetFileIfNewer(copy), result) << name;
    EXPECT_EQ(ReadFileBytes(copy), result == Fetch::kCopied ? "abc" : local) << name;
  }
}

TEST_F(FileLocation, SearchesWithWildcards) {
  folder_.Write("a.log", "");
  folder_.Write("b.log", "");
  folder_.Write("c.txt", "");
  const QxUncObjectPtr location(folder_.Path("*.log"));
  EXPECT_TRUE(location->FindClose());
  std::vector<QxStr> names;
  for (auto found = location->FindFirst(); found; found = location->FindNext()) {
    names.emplace_back(found->cFileName);
  }
  EXPECT_TRUE(location->FindClose());
  EXPECT_FALSE(location->FindNext());
  std::ranges::sort(names, iTCHAR_less());
  EXPECT_THAT(names, ElementsAre("a.log", "b.log"));
  EXPECT_FALSE(QxUncObjectPtr(folder_.Path("*.none"))->FindFirst());
}

TEST_F(FileLocation, MakesAndRemovesDirectories) {
  const QxUncObjectPtr tree(folder_.Path("tree"));
  EXPECT_TRUE(QxUncObjectPtr(folder_.Path("tree\\a\\b\\"))->CreateDirectory());
  EXPECT_TRUE(tree->Exists());
  EXPECT_TRUE(QxUncObjectPtr(folder_.Path("tree\\a\\b\\"))
                  ->RemoveDirectory(DirectoryRemoval::kEmptyLevels));
  EXPECT_FALSE(tree->Exists());

  folder_.Write("tree\\a\\file.txt", "");
  EXPECT_FALSE(tree->RemoveDirectory(DirectoryRemoval::kTree));
  EXPECT_TRUE(folder_.Has("tree\\a\\file.txt"));
  EXPECT_TRUE(tree->RemoveDirectory(DirectoryRemoval::kTreeAndFiles));
  EXPECT_FALSE(tree->Exists());
}

TEST_F(FileLocation, CopiesToAnotherLocation) {
  const QxStr path = folder_.Write("a.txt", "text");
  EXPECT_TRUE(QxUncObjectPtr(path)->CopyToLocation("file:" + folder_.Path("out\\b.txt")));
  EXPECT_EQ(folder_.Read("out\\b.txt"), "text");
  EXPECT_FALSE(QxUncObjectPtr(folder_.Path("none.txt"))->CopyToLocation(folder_.Path("c.txt")));
  EXPECT_FALSE(QxUncObjectPtr(path)->CopyToLocation("ftp://host/b.txt"));
}

}  // namespace
