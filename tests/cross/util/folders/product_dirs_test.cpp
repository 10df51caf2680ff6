#include "cross/util/folders/product_dirs.h"

#include <sddl.h>

#include <map>
#include <string>
#include <vector>

#include "cross/util/base/handle.h"
#include "cross/util/files/file_calls.h"
#include "cross/util/folders/dir_macros.h"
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

// The access list that each folder was made with, in its text form; empty for the one it
// inherits. Wine keeps no access lists of files, so they are taken where they are handed over.
std::map<std::string, std::string> made_with;

BOOL WINAPI CreateNoting(const char* path, SECURITY_ATTRIBUTES* security) {
  std::string& access = made_with[path];
  char* text = nullptr;
  if (security && security->lpSecurityDescriptor &&
      ConvertSecurityDescriptorToStringSecurityDescriptorA(
          security->lpSecurityDescriptor, SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &text,
          nullptr)) {
    const UniqueLocal<char> owner(text);
    access = text;
  }
  return CreateDirectoryA(path, security);
}

// What the common application data folder would hand down lets every user create files there.
TEST_F(ProductDirs, MadeForTheSystemAccountKeepUsersOut) {
  const std::string kSystemOnly = "D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)";
  const struct {
    const char* user;
    const char* name;
    std::vector<const char*> made;
    std::string access;
  } cases[] = {
      {"SYSTEM", "DirContent", {"server", "server\\data"}, kSystemOnly},
      {"", "DirIssue", {"server", "server\\state", "server\\state\\issues"}, kSystemOnly},
      {"system", "DirLogs", {"server", "server\\state", "server\\state\\logs"}, kSystemOnly},
      {"bob", "DirContent", {"server", "server\\data"}, ""},
      {"bob", "DirSysLastRun", {"sys", "sys\\state", "sys\\state\\lastrun"}, kSystemOnly},
  };
  SetRegString(HKEY_LOCAL_MACHINE, kInstallPaths, "ProgramRoot", "C:\\Program Files\\Agent");
  QwFileCalls().create_directory = CreateNoting;
  int round = 0;
  for (const auto& c : cases) {
    const QxStr base = folder_.Write(QxStr::Format("%d\\placeholder", ++round), "");
    const QxStr parent = base.Slice(0, base.ReverseFind('\\') + 1);
    context_.Set("UserName", c.user);
    context_.Set("DirUserServer", parent + "server\\");
    context_.Set("DirSysProfile", parent + "sys\\");
    context_.Set("DirSysProfile_Old", parent + "missing\\");
    made_with.clear();
    QxStr dir;
    EXPECT_TRUE(QwGetDir(c.name, dir, true)) << c.name;
    std::map<std::string, std::string> expected;
    for (const char* made : c.made) expected[(parent + made).c_str()] = c.access;
    EXPECT_EQ(made_with, expected) << c.user << " " << c.name;
  }
  QwFileCalls() = {};
}

}  // namespace
