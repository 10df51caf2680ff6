#include "cross/util/startup/bootstrap.h"

#include <utility>

#include "cross/util/config/context.h"
#include "cross/util/config/reg_key.h"
#include "cross/util/config/settings.h"
#include "cross/util/config/user_identity.h"
#include "cross/util/folders/dir_macros.h"
#include "cross/util/folders/product_dirs.h"
#include "cross/util/keyvalue/macro.h"
#include "cross/util/paths/path.h"
#include "cross/util/textfiles/kv_file.h"

namespace {

constexpr char kOldSystemProfile[] = "[SYSTEM]";
constexpr char kConfigFile[] = "config.cfg";
constexpr char kPathsSection[] = "Paths";
constexpr char kServerRootMacro[] = "%SERVERROOT%";
constexpr std::size_t kMaxValueSize = MAX_PATH;

// The paths that the configuration file may set, before their macros are expanded.
constexpr std::pair<const char*, const char*> kPathDefaults[] = {
    {"DirQor", "%SERVERROOT%qor\\"},
    {"DirPublish", "%SERVERROOT%qor\\"},
    {"DirVault", "%SERVERROOT%vault\\"},
    {"DirBackup", "%SERVERROOT%backup\\"},
    {"DirIssue", "%SERVERROOT%issue\\"},
    {"DirBin", "%SERVERROOT%bin\\"},
    {"DirData", "%SERVERROOT%prefs\\"},
    {"DirProfiles", "%SERVERROOT%profiles\\%MACHINE%\\"},
    {"DirActions", "%SERVERROOT%actions\\"},
    {"DirUserProfile", "%SERVERROOT%profiles\\%MACHINE%\\%USERNAME%\\"},
    {"DirQorBackup", "%SERVERROOT%profiles\\"},
    {"DirLogs", "%SERVERROOT%profiles\\%MACHINE%\\%USERNAME%\\logs\\"},
};

// The id names a registry key and a folder, so it must stay one component of each.
bool IsSafeProviderId(const QxStr& id) {
  if (id.View().find_first_of("\\/:") != std::string_view::npos) return false;
  return id.IsEmpty() || id.View().find_first_not_of('.') != std::string_view::npos;
}

HKEY ChooseUserRoot(const QxStr& provider_id, const QxStr& user) {
  if (QwIsSystemAccountUser(user)) return HKEY_LOCAL_MACHINE;
  RegKey key;
  if (QwOpenProviderKey(key, provider_id) == ERROR_SUCCESS &&
      EqualsNoCase(key.ReadString("UserKeyRoot", kMaxValueSize).value_or(""), "HKLM")) {
    return HKEY_LOCAL_MACHINE;
  }
  return HKEY_CURRENT_USER;
}

// A missing file leaves the defaults; a value in the file wins over its default, and a
// "ZkcContext" section in it over what the bootstrap worked out.
void LoadConfigFile(const QxStr& server, const QxStr& user) {
  QxStr content;
  if (!QwGetDir("DirContent", content)) return;
  QxKVListMap sections = QxLoadKVListMap(content + kConfigFile).value_or(QxKVListMap());
  QxKVList paths;
  if (const auto found = sections.find(kPathsSection); found != sections.end()) {
    paths = std::move(found->second);
    sections.erase(found);
  }
  QxMacro macros = {{"%USERNAME%", user}, {"%MACHINE%", QwGetMachineName()}};
  if (!server.IsEmpty()) macros.AddValue(kServerRootMacro, server);
  for (const auto& [key, path] : kPathDefaults) {
    QxStr expanded = path;
    macros.Expand(expanded);
    paths.AddValue(key, expanded);
  }
  sections.emplace(kPathsSection, std::move(paths));
  ZkcMergeContext(sections, Overwrite::kYes, ReplaceSections::kNo);
}

}  // namespace

bool ZkcInitContext(const QxStr& provider_id, const QxStr& server_root, const QxStr& user_name,
                    bool force) {
  if (!IsSafeProviderId(provider_id)) return false;
  const ZkcContextLock lock;
  if (ZkcHasThreadContext() && !force) return false;

  ZkcContext context;
  QxStr user = user_name;
  if (user.IsEmpty()) QwGetUserName(user);
  context.SetValue(kContextSection, "UserName", user);
  const QxStr provider =
      provider_id.IsEmpty() ? context.GetContextValue("ProviderId") : provider_id;
  context.SetValue(kContextSection, "ProviderId", QxStr(provider).MakeLower());

  const HKEY root = ChooseUserRoot(provider, user);
  context.SetValue(kContextSection, "HKCU", ZkcFormatUserRoot(root));

  const QxStr server = QwNormalizeServerRoot(
      server_root.IsEmpty() ? QwReadServerRoot(provider, user, root).value_or("") : server_root);
  if (!server.IsEmpty()) context.SetValue(kContextSection, "QorServer", server);

  const QxStr app_data = QwPathAddBackslash(ZkcGetAppDataDir(QwIsSystemAccountUser(user)));
  context.SetValue(kContextSection, "DirUserServer",
                   app_data + kProductFolder + provider + '\\' + user + '\\');

  QxStr profile = QwGetDirMacroValue(kMacroCommonAppData);
  if (!profile.IsEmpty()) profile = QwPathAddBackslash(profile) + kProductFolder;
  profile += provider + '\\';
  context.SetValue(kContextSection, "DirSysProfile_Old", profile + kOldSystemProfile + '\\');
  context.SetValue(kContextSection, "DirSysProfile", profile + QwGetSystemAccountName() + '\\');

  ZkcStoreContext(std::move(context));
  LoadConfigFile(server, user);
  return true;
}

QxStr QwNormalizeServerRoot(QxStr text) {
  text.Trim().Replace('/', '\\');
  return text.IsEmpty() ? text : QwPathAddBackslash(text);
}

std::optional<QxStr> QwReadServerRoot(const QxStr& provider_id, const QxStr& user_name, HKEY root,
                                      std::size_t size) {
  RegKey key;
  if (QwOpenProviderUserKey(key, root, provider_id, user_name, false) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  QxStr name = "FANOUT_URL";
  std::optional<QxStr> text = key.ReadString(name, size);
  if (text) text->Trim();
  if (!text || text->IsEmpty()) {
    name = provider_id;
    text = key.ReadString(name, size);
  }
  if (!text) return std::nullopt;
  const QxStr normal = QwNormalizeServerRoot(*text);
  if (normal != *text) key.WriteString(name, normal);
  return normal;
}

QxStr ZkcGetAppDataDir(bool common) {
  if (common) {
    if (QxStr dir = QwGetDirMacroValue(kMacroCommonAppData); !dir.IsEmpty()) return dir;
    const QxStr dir = QwGetDirMacroValue(kMacroWindows) + "Profiles\\All Users\\Application Data";
    RegKey::Open(HKEY_LOCAL_MACHINE, kShellFoldersKey, KEY_SET_VALUE)
        .WriteString("Common AppData", dir);
    return dir;
  }
  if (QxStr dir = QwGetDirMacroValue(kMacroAppData); !dir.IsEmpty()) return dir;
  const RegKey key = RegKey::Open(ZkcGetUserRoot(), kShellFoldersKey, kSettingsReadWrite);
  const QxStr roaming = key.ReadString("AppData", kMaxValueSize).value_or("");
  const std::size_t last = roaming.ReverseFind('\\');
  if (last == kNotFound) return {};
  const QxStr local = roaming.Slice(0, last) + "\\Local Settings" + roaming.View().substr(last);
  key.WriteString("Local AppData", local);
  return local;
}
