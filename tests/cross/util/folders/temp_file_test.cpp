#include "cross/util/folders/temp_file.h"

#include "tests/support/test.h"
#include "tests/support/test_context.h"
#include "tests/support/test_folder.h"
#include "tests/support/test_registry.h"

namespace {

using testing::IsEmpty;

bool Exists(const QxStr& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The root is a value of the context, so each test has its own.
class TempFile : public testing::Test {
 protected:
  const TestFolder folder_;
  const TestContext context_{{"TempRoot", folder_.Path("temp\\")}};
};

TEST_F(TempFile, MakesTheRootAgainWhenItIsGone) {
  EXPECT_EQ(QwGetTempRoot(), folder_.Path("temp\\"));
  EXPECT_TRUE(folder_.Has("temp"));
  ASSERT_TRUE(RemoveDirectoryA(folder_.Path("temp").c_str()));
  EXPECT_EQ(QwGetTempRoot(), folder_.Path("temp\\"));
  EXPECT_TRUE(folder_.Has("temp"));
}

TEST_F(TempFile, MakesEmptyFilesWithItsPrefixes) {
  const std::optional<QxStr> named = QwGetTempFileName();
  ASSERT_TRUE(named);
  EXPECT_TRUE(named->MatchNoCase(folder_.Path("temp\\_qx*.tmp"))) << named->c_str();
  EXPECT_TRUE(QwNewSharedTempFileName().MatchNoCase(folder_.Path("temp\\_qx*.tmp")));
  EXPECT_TRUE(QwGetTempFileName("_ab")->MatchNoCase(folder_.Path("temp\\_ab*.tmp")));
  EXPECT_EQ(ReadFileBytes(*named), "");

  QxStr deleted;
  QxStr kept;
  {
    const QwTempFile file;
    deleted = file.GetPath();
    EXPECT_TRUE(deleted.MatchNoCase(folder_.Path("temp\\_tf*.tmp")));
    EXPECT_TRUE(Exists(deleted));
    QwTempFile keeper("_kp");
    keeper.Keep();
    kept = keeper.GetPath();
  }
  EXPECT_FALSE(Exists(deleted));
  EXPECT_TRUE(Exists(kept));
  EXPECT_THAT(TakeErrorCodes(), IsEmpty());
}

TEST_F(TempFile, RecordsWhyItCannotMakeAFile) {
  context_.Set("TempRoot", "\\\\?\\nowhere\\");
  EXPECT_FALSE(QwGetTempFileName());
  EXPECT_EQ(QwTempFile().GetPath(), "");
  EXPECT_EQ(TakeErrorCodes().size(), 2u);
}

TEST(TempRoot, DistrustsATemporaryPathThatIsTheCurrentDirectory) {
  const TestContext context{{"ProviderId", "acme"}};
  const TestRegistry registry;
  const TestFolder folder;
  SetRegString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Vantrell\\ProviderList\\acme\\InstallPaths",
               "ProgramRoot", folder.Path("program"));
  // Without either variable the temporary path is another folder, which the fallback ignores.
  const auto saved = [](const char* name) {
    char value[MAX_PATH];
    const DWORD length = GetEnvironmentVariableA(name, value, MAX_PATH);
    return length ? std::optional<QxStr>(value) : std::nullopt;
  };
  const std::optional<QxStr> tmp = saved("TMP");
  const std::optional<QxStr> temp = saved("TEMP");
  SetEnvironmentVariableA("TMP", nullptr);
  SetEnvironmentVariableA("TEMP", nullptr);
  char current[MAX_PATH];
  GetCurrentDirectoryA(MAX_PATH, current);
  char temp_path[MAX_PATH];
  GetTempPathA(MAX_PATH, temp_path);
  ASSERT_TRUE(SetCurrentDirectoryA(temp_path));

  EXPECT_EQ(QwGetTempRoot(), folder.Path("program\\temp\\"));
  EXPECT_TRUE(folder.Has("program\\temp"));

  SetCurrentDirectoryA(current);
  SetEnvironmentVariableA("TMP", tmp ? tmp->c_str() : nullptr);
  SetEnvironmentVariableA("TEMP", temp ? temp->c_str() : nullptr);
}

}  // namespace
