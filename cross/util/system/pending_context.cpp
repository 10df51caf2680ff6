#include "cross/util/system/pending_context.h"

#include <map>

#include "cross/util/config/reg_key.h"
#include "cross/util/system/per_thread.h"
#include "cross/util/system/sid.h"
#include "cross/util/system/user_identity.h"
#include "cross/util/text/string_util.h"

namespace {

constexpr char kProviderListKey[] = "SOFTWARE\\Vantrell\\ProviderList\\";
constexpr char kDefaultProvider[] = "default";

using ContextValues = std::map<QxStr, QxStr, iTCHAR_less>;

ContextValues& ThreadValues() {
  static PerThread<ContextValues> values;
  return values.Get();
}

}  // namespace

QxStr pending::GetContextValue(std::string_view key) {
  const ContextValues& values = ThreadValues();
  const auto found = values.find(key);
  return found == values.end() ? QxStr() : found->second;
}

void pending::SetContextValue(std::string_view key, const QxStr& value) {
  ThreadValues()[QxStr(key)] = value;
}

QxStr pending::GetUserName() {
  QxStr name = GetContextValue("UserName");
  if (name.IsEmpty()) {
    QwGetUserName(name);
    SetContextValue("UserName", name);
  }
  return name;
}

HKEY pending::GetUserRoot() {
  const QxStr root = GetContextValue("HKCU");
  if (root.IsEmpty()) return HKEY_CURRENT_USER;
  return reinterpret_cast<HKEY>(static_cast<INT_PTR>(static_cast<int>(ParseLong(root))));
}

QxStr pending::GetOSUserName() {
  QxStr name = GetContextValue("OSUserName");
  if (name.IsEmpty()) {
    char buffer[kMaxUserName] = {};
    DWORD size = sizeof buffer;
    name = GetUserNameA(buffer, &size) ? QxStr(buffer) : QwGetSystemAccountName();
    SetContextValue("OSUserName", name);
  }
  return name;
}

QxStr pending::GetCurrentUserSid() {
  QxStr sid = GetContextValue("SID");
  if (sid.IsEmpty()) {
    const std::optional<TokenAccount> token = QwGetTokenAccount();
    const QxStr domain = token ? token->domain : QxStr();
    const QxStr account = domain.IsEmpty() ? GetOSUserName() : domain + '\\' + GetOSUserName();
    sid = QwGetAccountSidText(account).value_or(QxStr());
    SetContextValue("SID", sid);
  }
  return sid;
}

std::optional<DWORD> pending::GetMachineSettingsDword(std::string_view section,
                                                      std::string_view name) {
  QxStr provider = GetContextValue("ProviderId");
  if (provider.IsEmpty()) provider = kDefaultProvider;
  QxStr path = kProviderListKey + provider;
  if (!section.empty()) (path += '\\') += section;
  return RegKey::Open(HKEY_LOCAL_MACHINE, path, KEY_READ).ReadDword(QxStr(name));
}
