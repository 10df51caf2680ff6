#include "cross/util/files/replacement_file.h"

#include <thread>

#include "cross/util/base/handle.h"
#include "tests/support/test.h"
#include "tests/support/test_folder.h"

namespace {

using testing::ElementsAre;

class Replacement : public testing::Test {
 protected:
  Replacement() : target_(folder_.Write("report.xml", "old")) {}

  const TestFolder folder_;
  const QxStr target_;
};

TEST_F(Replacement, TakesTheTargetsPlaceOnlyWhenCommitted) {
  ReplacementFile file(target_);
  ASSERT_TRUE(file);
  EXPECT_TRUE(file.GetPath().MatchNoCase(folder_.Path("_qw*.tmp"))) << file.GetPath().c_str();
  WriteFileBytes(file.GetPath(), "new");
  EXPECT_EQ(folder_.Read("report.xml"), "old");

  ASSERT_TRUE(file.Commit());
  EXPECT_EQ(folder_.Read("report.xml"), "new");
  EXPECT_THAT(folder_.List(), ElementsAre("report.xml"));
}

TEST_F(Replacement, LeavesTheTargetAndNoPrivateFileWhenNotCommitted) {
  {
    ReplacementFile file(target_, "_ab");
    ASSERT_TRUE(file.GetPath().MatchNoCase(folder_.Path("_ab*.tmp")));
    WriteFileBytes(file.GetPath(), "half");
    SetLastError(ERROR_DISK_FULL);
  }
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
  EXPECT_EQ(folder_.Read("report.xml"), "old");
  EXPECT_THAT(folder_.List(), ElementsAre("report.xml"));
}

TEST_F(Replacement, AFailedRenameLeavesTheTargetWhole) {
  ReplacementFile file(target_);
  WriteFileBytes(file.GetPath(), "new");
  {
    const UniqueHandle held(CreateFileA(target_.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(held);
    EXPECT_FALSE(file.Commit());
    EXPECT_NE(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  }
  EXPECT_EQ(folder_.Read("report.xml"), "old");
  EXPECT_THAT(folder_.List(), ElementsAre("report.xml"));
}

TEST_F(Replacement, WaitsForAReaderOfTheTargetAndKeepsWhatAnotherWriterPutThere) {
  {
    ReplacementFile file(target_);
    WriteFileBytes(file.GetPath(), "new");
    UniqueHandle reader(CreateFileA(target_.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(reader);
    // The reader reads on for a moment, then lets go.
    std::thread done([&reader] {
      Sleep(200);
      reader.Reset();
    });
    EXPECT_TRUE(file.Commit());
    done.join();
  }
  EXPECT_EQ(folder_.Read("report.xml"), "new");

  ReplacementFile taken(target_);
  WriteFileBytes(taken.GetPath(), "newer");
  EXPECT_FALSE(taken.CommitIfAbsent());
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_EQ(folder_.Read("report.xml"), "new");
  ReplacementFile absent(folder_.Path("absent.xml"));
  WriteFileBytes(absent.GetPath(), "first");
  EXPECT_TRUE(absent.CommitIfAbsent());
  EXPECT_THAT(folder_.List(), ElementsAre("absent.xml", "report.xml"));
}

TEST_F(Replacement, MakesNothingWhereNoFileCanGo) {
  const QxStr cases[] = {
      "",
      folder_.Path("missing\\report.xml"),
      folder_.Path(QxStr('a', static_cast<int>(MAX_PATH - folder_.Path().GetLength()))),
  };
  for (const QxStr& target : cases) {
    ReplacementFile file(target);
    EXPECT_FALSE(file) << target.c_str();
    EXPECT_FALSE(file.Commit());
  }
  EXPECT_THAT(folder_.List(), ElementsAre("report.xml"));
}

TEST_F(Replacement, LeftoversGoByTheirNameAndAgeAlone) {
  constexpr std::chrono::hours kOld(2);
  const struct {
    const char* name;
    bool old;
    bool removed;
  } cases[] = {
      {"_qw1a2b.tmp", true, true},   {"_QW0F.TMP", true, true},
      {"_qw3c4d.tmp", false, false}, {"_qw12345.tmp", true, false},
      {"_qwx1.tmp", true, false},    {"_qw.tmp", true, false},
      {"_tc5e6f.tmp", true, false},  {"_qw7a8b.tmp.xml", true, false},
  };
  for (const auto& c : cases) {
    folder_.Write(c.name, "left");
    if (c.old) SetFileAge(folder_.Path(c.name), kOld);
  }
  CreateDirectoryA(folder_.Path("_qw9c9d.tmp").c_str(), nullptr);
  SetFileAge(target_, kOld);

  QwRemoveStaleReplacementFiles(folder_.Path(), kReplacementFilePrefix, std::chrono::hours(1));
  for (const auto& c : cases) EXPECT_EQ(folder_.Has(c.name), !c.removed) << c.name;
  EXPECT_TRUE(folder_.Has("_qw9c9d.tmp"));
  EXPECT_EQ(folder_.Read("report.xml"), "old");
}

}  // namespace
