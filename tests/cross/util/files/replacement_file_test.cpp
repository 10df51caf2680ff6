#include "cross/util/files/replacement_file.h"

#include "cross/util/system/handle.h"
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

}  // namespace
