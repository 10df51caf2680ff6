#include "cross/util/config/user_hive.h"

#include <algorithm>
#include <mutex>

#include "cross/util/base/critical_section.h"
#include "cross/util/config/context.h"
#include "cross/util/config/reg_key.h"
#include "cross/util/config/sid.h"
#include "cross/util/config/user_identity.h"
#include "cross/util/diagnostics/errors.h"
#include "cross/util/diagnostics/trace.h"
#include "cross/util/paths/path_lookup.h"
#include "cross/util/system/os_version.h"
#include "cross/util/system/privilege.h"
#include "cross/util/text/string_set.h"

namespace {

constexpr char kNtProfileList[] = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList\\";
constexpr char k9xProfileList[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\ProfileList\\";
constexpr char kNtHiveName[] = "\\ntuser.dat";
constexpr char k9xHiveName[] = "\\user.dat";
constexpr char kDefaultUserKey[] = ".Default";
constexpr char kRestorePrivilege[] = "SeRestorePrivilege";

QxStr ProfileKeyPath(const QxStr& sid_text) {
  return (QwIsNT() ? kNtProfileList : k9xProfileList) + sid_text;
}

std::optional<QxStr> ExpandEnvironment(const QxStr& text) {
  char expanded[MAX_PATH];
  const DWORD length = ExpandEnvironmentStringsA(text.c_str(), expanded, MAX_PATH);
  if (length == 0 || length > MAX_PATH) return std::nullopt;
  return QxStr(expanded);
}

// Loading a hive and the key kept for it are the whole process's, so one switch runs at a time.
CriticalSection& SwitchLock() {
  static CriticalSection lock;
  return lock;
}

// Loading and unloading report only their own outcome: a hive that the system has loaded already
// needs no privilege, so lacking it is no error of its own.
class RestorePrivilege {
 public:
  RestorePrivilege() { mark_.DiscardNewErrors(); }

 private:
  const ErrorMark mark_;
  const ScopedPrivilege privilege_{kRestorePrivilege};
};

// The hives that this process loaded, which alone it may unload: a hive loaded by the system,
// such as that of the user who is logged on, belongs to every process of the session.
QxStrSet& LoadedHives() {
  static QxStrSet hives;
  return hives;
}

}  // namespace

std::optional<QxStr> QwGetUserHiveFile(const QxStr& sid_text) {
  const std::optional<QxStr> profile =
      RegKey::Open(HKEY_LOCAL_MACHINE, ProfileKeyPath(sid_text), KEY_READ)
          .ReadString("ProfileImagePath");
  if (!profile) return std::nullopt;
  std::optional<QxStr> path = ExpandEnvironment(*profile);
  if (!path || QwIsExistingFile(*path)) return path;
  *path += QwIsNT() ? kNtHiveName : k9xHiveName;
  if (path->GetLength() >= MAX_PATH) return std::nullopt;
  return path;
}

bool QwLoadUserHive(const QxStr& /*user_name*/) {
  const std::scoped_lock lock(SwitchLock());
  const RestorePrivilege restore;
  const QxStr sid_text = QwGetCurrentUserSid();
  // A hive in place is the system's, such as that of the user who is logged on: loading its file
  // over it again would take it from every process of the session.
  if (!sid_text.IsEmpty() && RegKey::Open(HKEY_USERS, sid_text, KEY_READ)) return true;
  const std::optional<QxStr> hive = QwGetUserHiveFile(sid_text);
  if (!hive || RegLoadKeyA(HKEY_USERS, sid_text.c_str(), hive->c_str()) != ERROR_SUCCESS) {
    return false;
  }
  LoadedHives().Add(sid_text);
  return true;
}

bool QwUnloadUserHive(const QxStr& /*user_name*/) {
  const std::scoped_lock lock(SwitchLock());
  const QxStr sid_text = QwGetCurrentUserSid();
  if (!LoadedHives().Contains(sid_text)) return false;
  const RestorePrivilege restore;
  if (RegUnLoadKeyA(HKEY_USERS, sid_text.c_str()) != ERROR_SUCCESS) return false;
  LoadedHives().Remove(sid_text);
  return true;
}

std::optional<QxStr> QwGetUserHiveKeyName() {
  if (!QwUserProfilesEnabled()) return QxStr::Format("HKU\\%s", kDefaultUserKey);
  const QxStr sid_text = QwGetCurrentUserSid();
  if (sid_text.IsEmpty()) return std::nullopt;
  return QxStr::Format("HKU\\%s", sid_text.c_str());
}

bool QwSetOSUserName(const QxStr& sid_text) {
  if (!QwIsNT()) {
    ZkcSetContextValue("OSUserName", sid_text);
    return true;
  }
  const std::optional<RegValue> sid =
      RegKey::Open(HKEY_LOCAL_MACHINE, ProfileKeyPath(sid_text), KEY_READ).Read("Sid");
  if (!sid || sid->type != REG_BINARY) return false;
  // A copy, so that a stored value that is cut short can't be read past.
  Bytes copy = sid->data;
  copy.resize(std::max<std::size_t>(copy.size(), SECURITY_MAX_SID_SIZE));
  if (!IsValidSid(copy.data()) || GetLengthSid(copy.data()) > sid->data.size()) return false;
  const std::optional<TokenAccount> account = QwLookUpAccount(copy.data());
  if (!account) return false;
  ZkcSetContextValue("OSUserName", account->name);
  return true;
}

bool QwUnloadCurrentUserHive() {
  const std::scoped_lock lock(SwitchLock());
  const HKEY root = ZkcGetUserRoot();
  if (root != HKEY_CURRENT_USER) {
    RegFlushKey(root);
    RegCloseKey(root);
    QwUnloadUserHive(ZkcGetContextValue("UserName"));
  }
  for (const char* key : {"UserName", "OSUserName", "HKCU", "HKLM"}) {
    ZkcSetContextValue(key, {});
  }
  return true;
}

bool QwSetCurrentUser(const QxStr& user_name) {
  const std::scoped_lock lock(SwitchLock());
  const UserIdType kind = QwGetUserIdType();
  if (kind == UserIdType::kSystem || user_name.CompareNoCase(ZkcGetUserName()) == 0) {
    return true;
  }
  QxTrace::TraceDetail(kTraceErrors, "QwSetCurrentUser[%lx]: userName = %s\n", GetCurrentThreadId(),
                       user_name.c_str());
  if (!QwUserProfilesEnabled()) {
    ZkcSetContextValue("UserName", user_name);
    return true;
  }
  QwUnloadCurrentUserHive();

  // A Windows account has a SID of its own, which the hive and the key below belong to. The names
  // of the other networks are no Windows accounts, so theirs is the SID of the process's user.
  const bool windows_account = kind == UserIdType::kWindows;
  const QxStr sid_text =
      windows_account ? QwGetAccountSidText(user_name).value_or(QxStr()) : QwGetCurrentUserSid();
  if (windows_account) ZkcSetContextValue("SID", sid_text);
  const auto fail = [&](auto report) {
    report();
    if (windows_account) ZkcSetContextValue("SID", {});
    return false;
  };
  if (sid_text.IsEmpty()) return fail([&] { QxRaiseError(kErrNoSidForUser, user_name); });

  if (!QwIsNT() && sid_text.CompareNoCase(ZkcGetOSUserName()) == 0) {
    ZkcSetContextValue("UserName", user_name);
    return true;
  }
  QwSetOSUserName(sid_text);
  QwLoadUserHive(user_name);

  HKEY key = nullptr;
  if (QwRegOpenKeyEx(HKEY_USERS, sid_text, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) {
    return fail([&] { QxRaiseError(kErrNoKeyForSid, user_name, sid_text); });
  }
  ZkcSetContextValue("HKCU", ZkcFormatUserRoot(key));
  ZkcSetContextValue("UserName", user_name);
  return true;
}
