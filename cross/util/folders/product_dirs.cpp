#include "cross/util/folders/product_dirs.h"

#include "cross/util/base/win32.h"

#include "cross/util/base/handle.h"
#include "cross/util/config/context.h"
#include "cross/util/config/settings.h"
#include "cross/util/config/user_identity.h"
#include "cross/util/files/file_utils.h"
#include "cross/util/folders/dir_macros.h"
#include "cross/util/folders/system_folders.h"
#include "cross/util/paths/path.h"
#include "cross/util/paths/path_lookup.h"
#include "cross/util/text/multibyte.h"

namespace {

constexpr char kProfilesFolder[] = "Vantrell\\Profiles\\";

struct Suffix {
  const char* name;
  const char* suffix;
};

// Below "DirUserServer", which these need.
constexpr Suffix kUserServerDirs[] = {
    {"DirUserServer", ""},
    {"DirUserExec", "exec\\"},
    {"DirPatch", "patches\\"},
    {"DirPatchOut", "state\\patchout\\"},
    {"DirContent", "data\\"},
    {"DirState", "state\\"},
    {"DirQor", "state\\qorback\\"},
    {"DirQorBackup", "state\\qorback\\"},
    {"DirLogs", "state\\logs\\"},
    {"DirIssue", "state\\issues\\"},
    {"DirAsset", "state\\asset\\"},
    {"DirLastRun", "state\\lastrun\\"},
    {"DirZCatalog", "state\\zcat\\"},
    {"DirBackup", "state\\backup\\"},
};

// Below "ProgramRoot".
constexpr Suffix kProgramDirs[] = {
    {"DirHelp", "help\\"},       {"DirBin", "bin\\"},     {"DirFilter", "bin\\probeflt\\"},
    {"DirShared", "shared\\"},   {"DirVault", "vault\\"}, {"DirPublish", "pub\\"},
    {"DirScripts", "scripts\\"},
};

const char* FindSuffix(std::string_view name, const auto& table) {
  for (const Suffix& entry : table) {
    if (EqualsNoCase(name, entry.name)) return entry.suffix;
  }
  return nullptr;
}

QxStr FindDir(std::string_view name) {
  QxStr dir = ZkcGetContextValue("DirUserServer");
  if (const char* suffix = FindSuffix(name, kUserServerDirs)) {
    return dir.IsEmpty() ? QxStr() : dir + suffix;
  }
  if (EqualsNoCase(name, "DirProfiles")) return QwGetDirMacroById(kMacroDirProfiles).value_or(dir);
  // The trailing blank is part of the name.
  if (EqualsNoCase(name, "AppDataUserEx ")) {
    dir = QwGetDirMacroById(kMacroOsAppData).value_or(dir);
    if (dir.IsEmpty()) return dir;
    QxStr provider = ZkcGetContextValue("ProviderId");
    return dir + kProfilesFolder + (provider.IsEmpty() ? kDefaultProviderId : provider) + '\\';
  }
  if (const std::optional<QxStr> root = QwGetProgramRoot()) {
    if (const char* suffix = FindSuffix(name, kProgramDirs)) return *root + suffix;
    if (EqualsNoCase(name, "DirSysLastRun")) {
      const QxStr old_profile = ZkcGetContextValue("DirSysProfile_Old");
      if (QwDirectoryExists(old_profile)) return old_profile;
      return ZkcGetContextValue("DirSysProfile") + "state\\lastrun\\";
    }
    return *root;
  }
  if (EqualsNoCase(name, "AppDataUser")) {
    dir = QwGetDirMacroValue(kMacroCommonAppData);
    if (dir.IsEmpty()) return dir;
    QxStr user = ZkcGetContextValue("UserName");
    if (user.IsEmpty()) user = QwGetSystemAccountName();
    return dir + kProfilesFolder + user + '\\';
  }
  return {};
}

// The first folder of the SYSTEM account's own on the way to `dir`: the SYSTEM account's user
// server folder, or SYSTEM's profile folder. None for another account's folder.
std::optional<QxStr> SystemAccountRoot(std::string_view name, const QxStr& dir) {
  if (FindSuffix(name, kUserServerDirs)) {
    if (!QwIsSystemAccountUser(ZkcGetContextValue("UserName"))) return std::nullopt;
    return ZkcGetContextValue("DirUserServer");
  }
  if (!EqualsNoCase(name, "DirSysLastRun")) return std::nullopt;
  const QxStr old_profile = ZkcGetContextValue("DirSysProfile_Old");
  return dir == old_profile ? old_profile : ZkcGetContextValue("DirSysProfile");
}

}  // namespace

bool QwIsSystemAccountUser(std::string_view user) {
  return user.empty() || EqualsNoCase(user, QwGetSystemAccountName());
}

std::optional<QxStr> QwGetProgramRoot() {
  QxStr root;
  // An empty root would make every directory below it relative to the current drive.
  if (QwGetMachineSettingsString("InstallPaths", "ProgramRoot", root) != ERROR_SUCCESS ||
      root.IsEmpty()) {
    return std::nullopt;
  }
  return QwPathAddBackslash(root);
}

bool QwGetDir(std::string_view name, QxStr& dir, bool create, std::size_t size) {
  dir = FindDir(name);
  if (dir.GetLength() >= size) dir.Empty();
  if (dir.IsEmpty()) return false;
  if (const std::optional<QxStr> root = SystemAccountRoot(name, dir)) {
    if (QwSecureSystemAccountDir(*root, dir, create)) return true;
    dir.Empty();
    return false;
  }
  return !create || QwCreateDirectoryPath(dir);
}
