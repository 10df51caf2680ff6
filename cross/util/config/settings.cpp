#include "cross/util/config/settings.h"

#include "cross/util/config/context.h"
#include "cross/util/config/user_identity.h"
#include "cross/util/text/multibyte.h"

namespace {

constexpr char kUsersKey[] = "\\users\\";
constexpr std::size_t kMaxKeyPathLength = MAX_PATH - 1;
constexpr std::size_t kMaxBoolSize = MAX_PATH;

QxStr ProviderUserPath(const QxStr& provider_id, const QxStr& user_name) {
  return kProviderListKey + provider_id + kUsersKey + user_name;
}

// A thread without a context, as the DLL's start-up meets it, reads the settings of the provider
// that a new context serves.
QxStr GetContextProviderId() {
  const QxStr id = ZkcGetContextValue("ProviderId");
  return id.IsEmpty() ? QxStr(kDefaultProviderId) : id;
}

bool IsBoolType(DWORD type) {
  return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_BINARY || type == REG_DWORD ||
         type == REG_MULTI_SZ;
}

}  // namespace

LSTATUS QwOpenProviderKey(RegKey& key, const QxStr& provider_id) {
  key = RegKey::Open(HKEY_LOCAL_MACHINE, kProviderListKey + provider_id, KEY_READ);
  return key.GetStatus();
}

LSTATUS QwOpenProviderUserKey(RegKey& key, HKEY root, const QxStr& provider_id,
                              const QxStr& user_name, bool create) {
  const QxStr path = ProviderUserPath(provider_id, user_name);
  key = RegKey::Open(root, path, kSettingsReadWrite);
  if (!key && create) key = RegKey::Create(root, path, kSettingsReadWrite);
  return key.GetStatus();
}

LSTATUS QwGetSettingsKeyPath(const QxStr& section, QxStr& path, SettingsScope scope) {
  QxStr built = kProviderListKey + GetContextProviderId();
  if (scope == SettingsScope::kUser) built += kUsersKey + ZkcGetContextValue("UserName");
  if (!section.IsEmpty()) (built += '\\') += section;
  if (built.GetLength() > kMaxKeyPathLength) return kSettingsPathTooLong;
  path = built;
  return ERROR_SUCCESS;
}

bool QwSettingsIsSystemUser() {
  const QxStr name = QwGetProcessUserName().value_or("");
  return name.IsEmpty() || EqualsNoCase(name, QwGetSystemAccountName());
}

HKEY QwGetSettingsRoot(SettingsScope scope) {
  if (scope == SettingsScope::kMachine || QwSettingsIsSystemUser()) return HKEY_LOCAL_MACHINE;
  return ZkcGetUserRoot();
}

LSTATUS QwOpenSettingsKey(RegKey& key, REGSAM access, const QxStr& section, SettingsScope scope) {
  QxStr path;
  if (QwGetSettingsKeyPath(section, path, scope) != ERROR_SUCCESS) {
    key = RegKey::Failed(kSettingsKeyUnreachable);
    return kSettingsKeyUnreachable;
  }
  if (scope == SettingsScope::kMachine) access = KEY_READ;
  key = RegKey::Open(QwGetSettingsRoot(scope), path, access);
  return key.GetStatus();
}

LSTATUS QwCreateSettingsKey(RegKey& key, const QxStr& section, SettingsScope scope) {
  const LSTATUS status = QwOpenSettingsKey(key, kSettingsReadWrite, section, scope);
  if (status == ERROR_SUCCESS || status == kSettingsKeyUnreachable) return status;
  QxStr path;
  QwGetSettingsKeyPath(section, path, scope);
  key = RegKey::Create(QwGetSettingsRoot(scope), path, kSettingsReadWrite);
  return key.GetStatus();
}

LSTATUS QwSetSettingsValue(const QxStr& section, const QxStr& name, DWORD type, ByteView data,
                           SettingsScope scope) {
  RegKey key;
  const LSTATUS status = QwCreateSettingsKey(key, section, scope);
  return status == ERROR_SUCCESS ? key.Write(name, type, data) : status;
}

LSTATUS QwSetSettingsString(const QxStr& section, const QxStr& name, const QxStr& text,
                            SettingsScope scope) {
  return QwSetSettingsValue(section, name, REG_SZ, AsBytes({text.c_str(), text.GetLength() + 1}),
                            scope);
}

LSTATUS QwGetSettingsValue(const QxStr& section, const QxStr& name, RegValue& value,
                           std::size_t size, SettingsScope scope) {
  RegKey key;
  const LSTATUS status = QwOpenSettingsKey(key, KEY_QUERY_VALUE, section, scope);
  return status == ERROR_SUCCESS ? key.Query(name, value, size) : status;
}

LSTATUS QwGetSettingsBool(const QxStr& section, const QxStr& name, bool& value,
                          SettingsScope scope) {
  value = false;
  RegValue stored;
  const LSTATUS status = QwGetSettingsValue(section, name, stored, kMaxBoolSize, scope);
  if (status != ERROR_SUCCESS) return status;
  if (!IsBoolType(stored.type)) return kSettingsBadValue;
  value = !stored.data.empty() && stored.data.front() != 0;
  return ERROR_SUCCESS;
}

LSTATUS QwGetSettingsDword(const QxStr& section, const QxStr& name, DWORD& value,
                           SettingsScope scope) {
  value = 0;
  RegValue stored;
  // Read whole, so that a value of another type is reported as that, whatever its size.
  const LSTATUS status = QwGetSettingsValue(section, name, stored, kMaxBoolSize, scope);
  if (status != ERROR_SUCCESS && status != ERROR_MORE_DATA) return status;
  if (stored.type != REG_DWORD) return kSettingsBadValue;
  if (status != ERROR_SUCCESS || stored.data.size() > sizeof(DWORD)) return ERROR_MORE_DATA;
  value = stored.ToDword();
  return ERROR_SUCCESS;
}

LSTATUS QwGetSettingsString(const QxStr& section, const QxStr& name, QxStr& text,
                            SettingsScope scope, std::size_t size) {
  text.Empty();
  if (size < 1) return kSettingsBadValue;
  RegValue stored;
  const LSTATUS status = QwGetSettingsValue(section, name, stored, size, scope);
  if (status != ERROR_SUCCESS) return status;
  if (!stored.IsText()) return kSettingsBadValue;
  text = stored.ToText();
  return ERROR_SUCCESS;
}
