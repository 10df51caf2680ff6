#include "cross/util/config/product_dirs.h"

#include "cross/util/config/dir_macros.h"
#include "tests/support/test.h"
#include "tests/support/test_context.h"
#include "tests/support/test_folder.h"
#include "tests/support/test_registry.h"

namespace {

const QxStr kInstallPaths = "SOFTWARE\\Vantrell\\ProviderList\\acme\\InstallPaths";

class ProductDirs : public testing::Test {
 protected:
  static std::optional<QxStr> Dir(const char* name) {
    QxStr dir = "stale";
    const bool found = QwGetDir(name, dir);
    EXPECT_EQ(found, !dir.IsEmpty()) << name;
    if (!found) return std::nullopt;
    return dir;
  }

  const TestContext context_{
      {"ProviderId", "acme"}, {"UserName", "bob"}, {"DirUserServer", "C:\\user\\"}};
  const TestRegistry registry_;
  const TestFolder folder_;
};

TEST_F(ProductDirs, AreFoundByName) {
  const QxStr profiles = QwGetDirMacroValue(kMacroDirProfiles);
  const QxStr os_app_data = QwGetDirMacroValue(kMacroOsAppData);
  const QxStr common_app_data = QwGetDirMacroValue(kMacroCommonAppData);
  ASSERT_FALSE(profiles.IsEmpty() || os_app_data.IsEmpty() || common_app_data.IsEmpty());
  const struct {
    const char* name;
    std::optional<QxStr> dir;
  } without_root[] = {
      {"DirUserServer", "C:\\user\\"},
      {"dirlogs", "C:\\user\\state\\logs\\"},
      {"DirQor", "C:\\user\\state\\qorback\\"},
      {"DirQorBackup", "C:\\user\\state\\qorback\\"},
      {"DirContent", "C:\\user\\data\\"},
      {"DirProfiles", profiles},
      {"AppDataUserEx ", os_app_data + "Vantrell\\Profiles\\acme\\"},
      {"AppDataUserEx", std::nullopt},
      {"AppDataUser", common_app_data + "Vantrell\\Profiles\\bob\\"},
      {"DirBin", std::nullopt},
  };
  for (const auto& c : without_root) EXPECT_EQ(Dir(c.name), c.dir) << c.name;

  SetRegString(HKEY_LOCAL_MACHINE, kInstallPaths, "ProgramRoot", "C:\\Program Files\\Agent");
  const struct {
    const char* name;
    std::optional<QxStr> dir;
  } with_root[] = {
      {"DirFilter", "C:\\Program Files\\Agent\\bin\\probeflt\\"},
      {"DirPublish", "C:\\Program Files\\Agent\\pub\\"},
      {"DirData", "C:\\Program Files\\Agent\\"},
      {"AppDataUser", "C:\\Program Files\\Agent\\"},
      {"DirSysLastRun", "C:\\sys\\state\\lastrun\\"},
      {"DirLogs", "C:\\user\\state\\logs\\"},
  };
  context_.Set("DirSysProfile", "C:\\sys\\");
  context_.Set("DirSysProfile_Old", folder_.Path("missing\\"));
  for (const auto& c : with_root) EXPECT_EQ(Dir(c.name), c.dir) << c.name;
  context_.Set("DirSysProfile_Old", folder_.Path());
  EXPECT_EQ(Dir("DirSysLastRun"), folder_.Path());
}

TEST_F(ProductDirs, NeedTheirBaseAndFitTheirBuffer) {
  context_.Set("DirUserServer", "");
  EXPECT_EQ(Dir("DirLogs"), std::nullopt);
  QxStr dir;
  EXPECT_FALSE(QwGetDir("DirLogs", dir, true));

  context_.Set("DirUserServer", folder_.Path("server\\"));
  ASSERT_TRUE(QwGetDir("DirLogs", dir, true));
  EXPECT_TRUE(folder_.Has("server\\state\\logs"));
  // Cut, the path would name another directory.
  const std::size_t length = dir.GetLength();
  EXPECT_FALSE(QwGetDir("DirLogs", dir, false, length));
  EXPECT_EQ(dir, "");
  EXPECT_TRUE(QwGetDir("DirLogs", dir, false, length + 1));
}

}  // namespace
