#include "cross/util/folders/product_dirs.h"

#include <sddl.h>

#include <map>
#include <string>
#include <vector>

#include "cross/util/base/handle.h"
#include "cross/util/diagnostics/error_codes.h"
#include "cross/util/diagnostics/error_list.h"
#include "cross/util/files/file_calls.h"
#include "cross/util/folders/dir_macros.h"
#include "cross/util/folders/system_folders.h"
#include "tests/support/test.h"
#include "tests/support/test_context.h"
#include "tests/support/test_folder.h"
#include "tests/support/test_registry.h"

namespace {

const QxStr kInstallPaths = "SOFTWARE\\Vantrell\\ProviderList\\acme\\InstallPaths";
const std::string kSystemOnly = "D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)";

std::optional<FolderSecurity> ReadSystemOwned(const QxStr&) {
  return FolderSecurity{"S-1-5-18", kSystemOnly.c_str()};
}
bool KeepAccess(const QxStr&, PSECURITY_DESCRIPTOR) { return false; }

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
  // SYSTEM's old profile folder, which SYSTEM made.
  const FolderSecurityCalls windows =
      std::exchange(QwFolderSecurityCalls(), {ReadSystemOwned, KeepAccess});
  context_.Set("DirSysProfile_Old", folder_.Path());
  EXPECT_EQ(Dir("DirSysLastRun"), folder_.Path());
  QwFolderSecurityCalls() = windows;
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

// What the common application data folder would hand down lets every user create files there;
// the shared folders above the account's own keep what they inherit.
TEST_F(ProductDirs, MadeForTheSystemAccountKeepUsersOut) {
  const struct {
    const char* user;
    const char* name;
    std::vector<std::pair<const char*, std::string>> made;
  } cases[] = {
      {"SYSTEM",
       "DirContent",
       {{"Vantrell", ""},
        {"Vantrell\\acme", ""},
        {"Vantrell\\acme\\SYSTEM", kSystemOnly},
        {"Vantrell\\acme\\SYSTEM\\data", kSystemOnly}}},
      {"",
       "DirIssue",
       {{"Vantrell", ""},
        {"Vantrell\\acme", ""},
        {"Vantrell\\acme\\SYSTEM", kSystemOnly},
        {"Vantrell\\acme\\SYSTEM\\state", kSystemOnly},
        {"Vantrell\\acme\\SYSTEM\\state\\issues", kSystemOnly}}},
      {"bob",
       "DirContent",
       {{"Vantrell", ""},
        {"Vantrell\\acme", ""},
        {"Vantrell\\acme\\SYSTEM", ""},
        {"Vantrell\\acme\\SYSTEM\\data", ""}}},
      {"bob",
       "DirSysLastRun",
       {{"Vantrell", ""},
        {"Vantrell\\acme", ""},
        {"Vantrell\\acme\\SYSTEM", kSystemOnly},
        {"Vantrell\\acme\\SYSTEM\\state", kSystemOnly},
        {"Vantrell\\acme\\SYSTEM\\state\\lastrun", kSystemOnly}}},
  };
  SetRegString(HKEY_LOCAL_MACHINE, kInstallPaths, "ProgramRoot", "C:\\Program Files\\Agent");
  QwFileCalls().create_directory = CreateNoting;
  int round = 0;
  for (const auto& c : cases) {
    const QxStr base = folder_.Write(QxStr::Format("%d\\placeholder", ++round), "");
    const QxStr parent = base.Slice(0, base.ReverseFind('\\') + 1);
    context_.Set("UserName", c.user);
    context_.Set("DirUserServer", parent + "Vantrell\\acme\\SYSTEM\\");
    context_.Set("DirSysProfile", parent + "Vantrell\\acme\\SYSTEM\\");
    context_.Set("DirSysProfile_Old", parent + "Vantrell\\acme\\[SYSTEM]\\");
    made_with.clear();
    QxStr dir;
    EXPECT_TRUE(QwGetDir(c.name, dir, true)) << c.name;
    std::map<std::string, std::string> expected;
    for (const auto& [made, access] : c.made) expected[(parent + made).c_str()] = access;
    EXPECT_EQ(made_with, expected) << c.user << " " << c.name;
  }
  QwFileCalls() = {};
}

// The owners and lists of folders that are there already, and the lists put on them.
std::map<std::string, FolderSecurity> found;
std::map<std::string, std::string> secured;

std::optional<FolderSecurity> ReadFound(const QxStr& folder) {
  const auto entry = found.find(folder.c_str());
  if (entry == found.end()) return std::nullopt;
  return entry->second;
}

bool NoteSecured(const QxStr& folder, PSECURITY_DESCRIPTOR descriptor) {
  char* text = nullptr;
  if (ConvertSecurityDescriptorToStringSecurityDescriptorA(
          descriptor, SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &text, nullptr)) {
    const UniqueLocal<char> owner(text);
    secured[folder.c_str()] = text;
  }
  return true;
}

// A folder that a user made first, where SYSTEM would look for its configuration, is refused;
// one that SYSTEM or the Administrators made is taken and kept from the users.
TEST_F(ProductDirs, OfTheSystemAccountThatExistAreTakenOnlyFromItsOwnOwners) {
  constexpr char kUser[] = "S-1-5-21-1-2-3-1001";
  const struct {
    const char* root_owner;  // null: a link in the folder's place
    const char* data_owner;
    std::string data_access;
    bool create;
    bool taken;
    std::vector<std::string> secured;
  } cases[] = {
      // The same entries, but open to what the parent hands down.
      {"S-1-5-18", "S-1-5-18", "D:AI" + kSystemOnly.substr(3), true, true, {"", "data\\"}},
      {"S-1-5-32-544", "S-1-5-18", kSystemOnly, false, true, {""}},
      {"S-1-5-18", "S-1-5-18", "D:PAI" + kSystemOnly.substr(3), true, true, {""}},
      {kUser, "S-1-5-18", kSystemOnly, true, false, {}},
      {"S-1-5-18", kUser, kSystemOnly, false, false, {""}},
      {nullptr, "S-1-5-18", kSystemOnly, true, false, {}},
  };
  const FolderSecurityCalls windows =
      std::exchange(QwFolderSecurityCalls(), {ReadFound, NoteSecured});
  int round = 0;
  for (const auto& c : cases) {
    const QxStr root = folder_.Path(QxStr::Format("%d\\Vantrell\\acme\\SYSTEM\\", ++round));
    folder_.Write(QxStr::Format("%d\\Vantrell\\acme\\SYSTEM\\data\\config.cfg", round), "");
    context_.Set("UserName", "SYSTEM");
    context_.Set("DirUserServer", root);
    found.clear();
    secured.clear();
    if (c.root_owner) found[root.c_str()] = {c.root_owner, "D:AI(A;OICIID;FA;;;WD)"};
    found[(root + "data\\").c_str()] = {c.data_owner, c.data_access.c_str()};
    QxClearErrors();
    QxStr dir;
    EXPECT_EQ(QwGetDir("DirContent", dir, c.create), c.taken) << round;
    EXPECT_EQ(dir, c.taken ? root + "data\\" : "") << round;
    std::map<std::string, std::string> expected;
    for (const std::string& below : c.secured)
      expected[(root + below.c_str()).c_str()] = kSystemOnly;
    EXPECT_EQ(secured, expected) << round;
    const std::optional<QxErr> error = QxGetLastError();
    EXPECT_EQ(error ? error->code : 0, c.taken ? 0 : kErrNotSystemFolder) << round;
  }
  QwFolderSecurityCalls() = windows;
  QxClearErrors();

  // Windows' own answer names an owner, and none for what is no folder.
  const std::optional<FolderSecurity> real = QwFolderSecurityCalls().read(folder_.Path());
  ASSERT_TRUE(real);
  EXPECT_TRUE(real->owner.View().starts_with("S-1-")) << real->owner.c_str();
  EXPECT_FALSE(QwFolderSecurityCalls().read(folder_.Write("file.txt", "")));
}

}  // namespace
