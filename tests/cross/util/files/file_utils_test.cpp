#include "cross/util/files/file_utils.h"

#include "cross/util/base/handle.h"
#include "cross/util/diagnostics/error_codes.h"
#include "cross/util/files/file_calls.h"
#include "cross/util/files/tree_removal.h"
#include "cross/util/paths/path_lookup.h"
#include "tests/support/test.h"
#include "tests/support/test_folder.h"
#include "tests/support/unix_command.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// What the repair service was asked, and whether it agrees.
struct RepairLog {
  bool agree = true;
  std::vector<QxStr> requests;
};
RepairLog repair_log;
int refusals_left = 0;

BOOL WINAPI RefusedCopy(const char* source, const char* destination, BOOL fail_if_exists) {
  if (refusals_left-- > 0) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  return CopyFileA(source, destination, fail_if_exists);
}
BOOL WINAPI RefusedDelete(const char*) {
  SetLastError(ERROR_ACCESS_DENIED);
  return FALSE;
}
BOOL WINAPI RefusedCreate(const char*, SECURITY_ATTRIBUTES*) {
  SetLastError(ERROR_ACCESS_DENIED);
  return FALSE;
}

// Nothing here runs with rights that Windows would deny, so refusals come from a table of calls.
class FileUtils : public testing::Test {
 protected:
  ~FileUtils() override { QwFileCalls() = {}; }

  void Refuse(int copies) {
    refusals_left = copies;
    repair_log = {};
    FileCalls& calls = QwFileCalls();
    calls.copy_file = RefusedCopy;
    calls.delete_file = RefusedDelete;
    calls.create_directory = RefusedCreate;
    calls.repair_copy_file = [](const QxStr& source, const QxStr& destination) {
      repair_log.requests.push_back("copy " + source + " " + destination);
      return repair_log.agree;
    };
    calls.repair_delete_file = [](const QxStr& path) {
      repair_log.requests.push_back("delete " + path);
      return repair_log.agree;
    };
    calls.repair_create_directory = [](const QxStr& path) {
      repair_log.requests.push_back("create " + path);
      return repair_log.agree;
    };
  }

  // Open for everything but writing, as a running program holds its image: a rename over it
  // works, a copy onto it doesn't.
  UniqueHandle Hold(const QxStr& path) {
    return UniqueHandle(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, 0, nullptr));
  }

  const TestFolder folder_;
};

TEST_F(FileUtils, CopiesOverReadOnlyAndOntoItself) {
  const QxStr source = folder_.Write("a.txt", "new");
  const QxStr destination = folder_.Write("b.txt", "old");
  ASSERT_TRUE(SetFileAttributesA(destination.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_TRUE(QwCopyFile(source, folder_.Path("A.TXT")));
  EXPECT_FALSE(QwCopyFile(source, destination, kCopyFailIfExists));
  TakeErrorCodes();

  Refuse(1);
  EXPECT_TRUE(QwCopyFile(source, destination));
  EXPECT_EQ(folder_.Read("b.txt"), "new");
  EXPECT_EQ(GetFileAttributesA(destination.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
  EXPECT_THAT(repair_log.requests, IsEmpty());
  EXPECT_THAT(TakeErrorCodes(), IsEmpty());
}

TEST_F(FileUtils, AsksTheRepairServiceWhereAccessIsDenied) {
  const QxStr source = folder_.Write("a.txt", "new");
  Refuse(2);
  EXPECT_TRUE(QwCopyFile(source, folder_.Path("b.txt")));
  EXPECT_TRUE(QwDeleteFile(source));
  EXPECT_TRUE(QwCreateDirectoryPath(folder_.Path("made\\")));
  EXPECT_THAT(repair_log.requests,
              ElementsAre("copy " + source + " " + folder_.Path("b.txt"), "delete " + source,
                          "create " + folder_.Path("made")));

  // Without a repair service to ask, the refusal stands.
  QwFileCalls() = {.copy_file = RefusedCopy, .delete_file = RefusedDelete};
  refusals_left = 2;
  EXPECT_FALSE(QwCopyFile(source, folder_.Path("b.txt")));
  EXPECT_THAT(TakeErrorCodes(), ElementsAre(ERROR_ACCESS_DENIED, kErrCopyFile));
  EXPECT_FALSE(QwDeleteFile(source));
  EXPECT_TRUE(folder_.Has("a.txt"));

  // A service that refuses leaves a code of its own behind, which is not why the copy failed.
  TakeErrorCodes();
  Refuse(2);
  QwFileCalls().repair_copy_file = [](const QxStr&, const QxStr&) {
    SetLastError(ERROR_PIPE_NOT_CONNECTED);
    return false;
  };
  EXPECT_FALSE(QwCopyFile(source, folder_.Path("b.txt")));
  EXPECT_THAT(TakeErrorCodes(), ElementsAre(ERROR_ACCESS_DENIED, kErrCopyFile));
}

TEST_F(FileUtils, ReportsAMissingSourceUnlessToldNotTo) {
  const QxStr missing = folder_.Path("missing.txt");
  EXPECT_FALSE(QwCopyFile(missing, folder_.Path("b.txt"), kCopyMissingIsNoError));
  EXPECT_THAT(TakeErrorCodes(), IsEmpty());
  EXPECT_FALSE(QwCopyFile(missing, folder_.Path("b.txt")));
  EXPECT_THAT(TakeErrorCodes(), ElementsAre(ERROR_FILE_NOT_FOUND, kErrCopyFile));
  EXPECT_FALSE(QwMoveFile(missing, folder_.Path("b.txt")));
  EXPECT_THAT(TakeErrorCodes(), ElementsAre(ERROR_FILE_NOT_FOUND, kErrMoveFile));
  EXPECT_FALSE(QwDeleteFile(missing));
  EXPECT_THAT(TakeErrorCodes(), ElementsAre(ERROR_FILE_NOT_FOUND));
}

TEST_F(FileUtils, MovesOntoAnExistingFile) {
  const QxStr source = folder_.Write("a.txt", "new");
  const QxStr destination = folder_.Write("b.txt", "old");
  EXPECT_TRUE(QwMoveFile(source, destination));
  EXPECT_THAT(folder_.List(), ElementsAre("b.txt"));
  EXPECT_EQ(folder_.Read("b.txt"), "new");
}

TEST_F(FileUtils, ReplacesAFileInUseAtTheNextStartAndKeepsTheCopySource) {
  const QxStr source = folder_.Write("a.txt", "new");
  const QxStr destination = folder_.Write("b.txt", "old");
  const UniqueHandle held = Hold(destination);
  ASSERT_TRUE(held);

  EXPECT_TRUE(QwCopyFile(source, destination));
  EXPECT_EQ(folder_.Read("a.txt"), "new");
  // The copy waits beside the destination for the next start.
  const std::vector<QxStr> names = folder_.List();
  ASSERT_EQ(names.size(), 3u);
  EXPECT_TRUE(names[0].MatchNoCase("_qw*.tmp")) << names[0].c_str();

  const bool previous = QwSetReplaceInUse(false);
  EXPECT_FALSE(QwCopyFile(source, destination));
  EXPECT_THAT(TakeErrorCodes(), ElementsAre(ERROR_SHARING_VIOLATION, kErrCopyFile));
  QwSetReplaceInUse(previous);

  EXPECT_TRUE(QwMoveFile(source, destination));
  EXPECT_FALSE(folder_.Has("a.txt"));
  EXPECT_THAT(TakeErrorCodes(), IsEmpty());
}

TEST_F(FileUtils, NeverMovesTheSourceOfACopy) {
  const QxStr source = folder_.Write("a.txt", "new");
  const QxStr destination = folder_.Write("b.txt", "old");
  // Held so, the source can't be read, but it could be renamed.
  const UniqueHandle holder(CreateFileA(source.c_str(), GENERIC_READ, FILE_SHARE_DELETE, nullptr,
                                        OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(holder);
  EXPECT_FALSE(QwCopyFile(source, destination));
  EXPECT_THAT(TakeErrorCodes(), ElementsAre(ERROR_SHARING_VIOLATION, kErrCopyFile));
  EXPECT_THAT(folder_.List(), ElementsAre("a.txt", "b.txt"));
  EXPECT_EQ(folder_.Read("b.txt"), "old");
}

TEST_F(FileUtils, CreatesEveryLevelUpToTheLastBackslash) {
  EXPECT_TRUE(QwCreateDirectoryPath(folder_.Path("a/b\\c")));
  EXPECT_THAT(folder_.List("a"), ElementsAre("b"));
  EXPECT_THAT(folder_.List("a\\b"), IsEmpty());
  EXPECT_TRUE(QwCreateDirectoryPath(folder_.Path("a\\b\\c\\")));
  EXPECT_THAT(folder_.List("a\\b"), ElementsAre("c"));

  folder_.Write("file", "x");
  EXPECT_FALSE(QwCreateDirectoryPath(folder_.Path("file\\sub\\")));
  EXPECT_THAT(TakeErrorCodes(), IsEmpty());
}

TEST_F(FileUtils, RemovesEmptyDirectoriesUpward) {
  folder_.Write("keep\\file", "x");
  ASSERT_TRUE(QwCreateDirectoryPath(folder_.Path("keep\\a\\b\\c\\")));
  QwRemoveDirectory(folder_.Path("keep\\a\\b\\c\\name.txt"));
  EXPECT_THAT(folder_.List("keep"), ElementsAre("file"));
  EXPECT_THAT(TakeErrorCodes(), IsEmpty());
}

TEST_F(FileUtils, DeletesTrees) {
  folder_.Write("tree\\sub\\b.txt", "x");
  const QxStr read_only = folder_.Write("tree\\a.txt", "x");
  ASSERT_TRUE(SetFileAttributesA(read_only.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_FALSE(QwDeleteTree(folder_.Path("tree"), true, /*clear_attributes=*/false));
  EXPECT_THAT(TakeErrorCodes(), ElementsAre(ERROR_ACCESS_DENIED));

  EXPECT_FALSE(QwDeleteTree(folder_.Path("tree"), /*delete_files=*/false, false));
  EXPECT_TRUE(folder_.Has("tree\\a.txt"));
  EXPECT_TRUE(QwDeleteTree(folder_.Path("tree\\"), true, true));
  EXPECT_FALSE(folder_.Has("tree"));
  EXPECT_FALSE(QwDeleteTree(folder_.Path("tree"), true, true));
  EXPECT_THAT(TakeErrorCodes(), ElementsAre(ERROR_PATH_NOT_FOUND));
}

TEST_F(FileUtils, NeverWalksAWholeDriveOrShare) {
  char current[MAX_PATH];
  ASSERT_TRUE(GetCurrentDirectoryA(MAX_PATH, current));
  ASSERT_TRUE(SetCurrentDirectoryA(folder_.Path().c_str()));
  // Windows reads ".." above the root as the root. A device's namespace names drives and shares
  // under other spellings, and volumes and devices that are no folder at all.
  for (const char* path :
       {"", "\\", "/", "C:", "C:\\", "c:/", "C:\\windows\\..", "..\\..\\..\\..\\..\\..\\..\\..",
        "\\\\server\\share", "\\\\server\\share\\", "\\\\server\\", "\\\\?\\C:\\", "\\\\.\\C:\\",
        "\\\\?\\UNC\\server\\share\\", "\\\\.\\UNC\\server\\share\\", "\\\\?\\unc\\server\\share",
        "\\\\?\\GLOBALROOT\\Device\\HarddiskVolume1\\",
        "\\\\?\\GLOBALROOT\\Device\\HarddiskVolume1\\Temp", "\\\\.\\COM1"}) {
    EXPECT_EQ(QwTreeRoot(path), std::nullopt) << path;
    EXPECT_FALSE(QwDeleteTree(path, true, true)) << path;
    EXPECT_THAT(TakeErrorCodes(), ElementsAre(ERROR_INVALID_PARAMETER)) << path;
  }

  // A relative path is walked where Windows finds it, under the one name it resolved to.
  EXPECT_EQ(QwTreeRoot("tree\\"), "\\\\?\\" + folder_.Path("tree"));
  EXPECT_FALSE(QwDeleteTree("tree\\", true, true));
  SetCurrentDirectoryA(current);
  EXPECT_THAT(TakeErrorCodes(), ElementsAre(ERROR_PATH_NOT_FOUND));
  EXPECT_EQ(QwTreeRoot("\\\\.\\UNC\\server\\share\\a\\"), "\\\\?\\UNC\\server\\share\\a");
  EXPECT_EQ(QwTreeRoot("\\\\server\\share\\a"), "\\\\?\\UNC\\server\\share\\a");
}

// Windows would read "tree\\..." as "tree" and "tree\\b " as "tree\\b": below the directory given,
// each entry is taken by the name that the listing gave.
TEST_F(FileUtils, DeletesEntriesUnderTheNamesTheyHave) {
  ASSERT_EQ(RunUnixCommand(folder_.Path(),
                           "mkdir -p tree/.../... 'tree/b /c ' && touch "
                           "tree/.../copy.xml tree/.../.../copy.xml 'tree/b /x.'"),
            0);
  EXPECT_TRUE(QwDeleteTree(folder_.Path("tree"), true, true));
  EXPECT_THAT(folder_.List(), IsEmpty());
  EXPECT_THAT(TakeErrorCodes(), IsEmpty());
}

// What another account put in a folder that everyone may write to is not the caller's to delete,
// and neither is the folder that holds it.
TEST_F(FileUtils, RemovesOnlyWhatTheCallerOwnsWhenAskedTo) {
  folder_.Write("tree\\mine.txt", "x");
  folder_.Write("tree\\sub\\theirs.txt", "x");
  const QxStr theirs = folder_.Write("theirs.txt", "x");
  // Wine gives a file of another Unix user another account.
  ASSERT_EQ(RunUnixCommand(folder_.Path(), "chown 12345 tree/sub/theirs.txt theirs.txt"), 0);
  const TreeRemoval own_only{.owner = TreeOwner::kCaller};

  const TreeRemovalResult result = QwRemoveTree(folder_.Path("tree"), own_only);
  EXPECT_FALSE(result.removed);
  EXPECT_EQ(result.error, ERROR_ACCESS_DENIED);
  EXPECT_TRUE(folder_.Has("tree\\sub\\theirs.txt"));
  EXPECT_FALSE(QwDeleteOwnFile(theirs));
  EXPECT_TRUE(folder_.Has("theirs.txt"));
  EXPECT_FALSE(QwDeleteOwnFile(folder_.Path("tree\\sub")));
  EXPECT_TRUE(QwDeleteOwnFile(folder_.Path("tree\\mine.txt")) || !folder_.Has("tree\\mine.txt"));

  ASSERT_EQ(RunUnixCommand(folder_.Path(), "chown 0 tree/sub/theirs.txt"), 0);
  EXPECT_TRUE(QwRemoveTree(folder_.Path("tree"), own_only).removed);
  EXPECT_FALSE(folder_.Has("tree"));
  // Nothing of it reached the thread's list.
  EXPECT_THAT(TakeErrorCodes(), IsEmpty());
  SetLastError(ERROR_BAD_UNIT);
  EXPECT_EQ(QwRemoveTree(folder_.Path("tree"), own_only).error, ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_UNIT));
  EXPECT_THAT(TakeErrorCodes(), IsEmpty());
}

// The entry that the walk is to take for a link, known by its index on the volume.
DWORD link_index = 0;
BOOL WINAPI LinkInformation(HANDLE file, BY_HANDLE_FILE_INFORMATION* information) {
  if (!GetFileInformationByHandle(file, information)) return FALSE;
  if (information->nFileIndexLow == link_index) {
    information->dwFileAttributes |= FILE_ATTRIBUTE_REPARSE_POINT;
  }
  return TRUE;
}

// Whatever its listing said, an entry that is a link when the walk holds it is never descended.
TEST_F(FileUtils, NeverDescendsWhatItHoldsAsALink) {
  folder_.Write("tree\\link\\precious.txt", "x");
  folder_.Write("tree\\own.txt", "x");
  const std::optional<FileIdentity> link = QwGetFileIdentity(folder_.Path("tree\\link"));
  ASSERT_TRUE(link);
  link_index = link->index_low;
  QwFileCalls().get_file_information = LinkInformation;
  // The stand-in is a folder that holds something, which no link's removal leaves.
  EXPECT_FALSE(QwDeleteTree(folder_.Path("tree"), true, true));
  EXPECT_THAT(TakeErrorCodes(), ElementsAre(ERROR_DIR_NOT_EMPTY));
  EXPECT_TRUE(folder_.Has("tree\\link\\precious.txt"));
}

TEST_F(FileUtils, DeletesALinkButNotWhatItPointsAt) {
  folder_.Write("target\\precious.txt", "x");
  ASSERT_TRUE(QwCreateDirectoryPath(folder_.Path("tree\\")));
  using CreateLink = BOOLEAN WINAPI(const char*, const char*, DWORD);
  auto* create_link = reinterpret_cast<CreateLink*>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleA("kernel32.dll"), "CreateSymbolicLinkA")));
  const auto link_to_target = [&](const QxStr& name) {
    create_link(folder_.Path(name).c_str(), folder_.Path("target").c_str(),
                SYMBOLIC_LINK_FLAG_DIRECTORY);
    const DWORD attributes = GetFileAttributesA(folder_.Path(name).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
  };
  // Wine answers that it made the link, but makes none.
  if (!create_link || !link_to_target("tree\\link") || !link_to_target("link")) {
    GTEST_SKIP() << "no directory links here";
  }

  EXPECT_TRUE(QwDeleteTree(folder_.Path("link"), true, true));
  EXPECT_TRUE(QwDeleteTree(folder_.Path("tree"), true, true));
  EXPECT_THAT(folder_.List(), ElementsAre("target"));
  EXPECT_TRUE(folder_.Has("target\\precious.txt"));
}

}  // namespace
