#include "cross/util/config/user_identity.h"

#include <vector>

#include "cross/util/base/handle.h"
#include "cross/util/config/network_user.h"
#include "cross/util/config/reg_key.h"
#include "cross/util/config/settings.h"
#include "cross/util/diagnostics/trace.h"
#include "cross/util/system/os_version.h"

namespace {

constexpr DWORD kTokenInformationSize = 4096;
constexpr char kUnknownDomain[] = "unknown";
constexpr char kSystemAccountFallback[] = "SYSTEM";
constexpr char kLogonKey[] = "Network\\Logon";
constexpr char kNetworkProviderKey[] =
    "System\\CurrentControlSet\\Services\\MSNP32\\NetworkProvider";

QxStr LookUpSystemAccountName() {
  SID_IDENTIFIER_AUTHORITY nt_authority = SECURITY_NT_AUTHORITY;
  UniqueResource<PSID, FreeSid> sid;
  if (!AllocateAndInitializeSid(&nt_authority, 1, SECURITY_LOCAL_SYSTEM_RID, 0, 0, 0, 0, 0, 0, 0,
                                sid.Put())) {
    return kSystemAccountFallback;
  }
  const std::optional<TokenAccount> account = QwLookUpAccount(sid.Get());
  return account ? account->name : QxStr(kSystemAccountFallback);
}

}  // namespace

UserIdType QwGetUserIdType() {
  DWORD type = 0;
  QwGetMachineSettingsDword("General", "UserIdType", type);
  switch (type) {
    case static_cast<DWORD>(UserIdType::kNetWare): return UserIdType::kNetWare;
    case static_cast<DWORD>(UserIdType::kVines): return UserIdType::kVines;
    case static_cast<DWORD>(UserIdType::kSystem): return UserIdType::kSystem;
    default: return UserIdType::kWindows;
  }
}

bool QwPickUserName(const std::optional<QxStr>& found, std::size_t size, QxStr& name) {
  if (found && !found->IsEmpty() && found->GetLength() < size) {
    name = *found;
    return true;
  }
  name = QwGetSystemAccountName();
  return !found || found->IsEmpty();
}

bool QwGetUserName(QxStr& name, std::size_t size) {
  std::optional<QxStr> found;
  switch (QwGetUserIdType()) {
    case UserIdType::kNetWare: found = QwGetNdsUserName(kMaxUserName); break;
    case UserIdType::kVines: found = QwGetVinesUserName(); break;
    case UserIdType::kSystem: found = QwGetSystemAccountName(); break;
    case UserIdType::kWindows: found = QwGetProcessUserName(); break;
  }
  QxTrace::TraceDetail(kTraceErrors, "QwGetUserName[%lx]: userName = %s\n", GetCurrentThreadId(),
                       found.value_or(QxStr()).c_str());
  return QwPickUserName(found, size, name);
}

std::optional<QxStr> QwGetProcessUserName() {
  char name[kMaxUserName] = {};
  DWORD size = sizeof name;
  if (!GetUserNameA(name, &size)) return std::nullopt;
  return QxStr(name);
}

const QxStr& QwGetSystemAccountName() {
  static const QxStr name = LookUpSystemAccountName();
  return name;
}

bool QwIsRunningAsSystem() {
  const std::optional<QxStr> name = QwGetProcessUserName();
  return name && name->CompareNoCase(QwGetSystemAccountName()) == 0;
}

std::optional<TokenAccount> QwLookUpAccount(PSID sid) {
  char name[kMaxUserName] = {};
  char domain[kMaxUserName] = {};
  DWORD name_size = sizeof name;
  DWORD domain_size = sizeof domain;
  SID_NAME_USE use;
  if (!LookupAccountSidA(nullptr, sid, name, &name_size, domain, &domain_size, &use)) {
    return std::nullopt;
  }
  return TokenAccount{name, domain};
}

std::optional<TokenAccount> QwGetTokenAccount() {
  UniqueHandle token;
  if (!OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, token.Put())) {
    if (GetLastError() != ERROR_NO_TOKEN) return std::nullopt;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.Put())) return std::nullopt;
  }
  // DWORDs, so that the SID inside is aligned.
  std::vector<DWORD> user(kTokenInformationSize / sizeof(DWORD));
  DWORD size = 0;
  if (!GetTokenInformation(token.Get(), TokenUser, user.data(), kTokenInformationSize, &size)) {
    return std::nullopt;
  }
  return QwLookUpAccount(reinterpret_cast<const TOKEN_USER*>(user.data())->User.Sid);
}

QxStr QwGetUserDomain() {
  std::optional<QxStr> domain;
  if (QwIsNT()) {
    if (const std::optional<TokenAccount> account = QwGetTokenAccount()) domain = account->domain;
  } else {
    domain = RegKey::Open(HKEY_LOCAL_MACHINE, kNetworkProviderKey, KEY_READ)
                 .ReadString("AuthenticatingAgent");
  }
  return domain && !domain->IsEmpty() ? *domain : QxStr(kUnknownDomain);
}

bool QwUserProfilesEnabled() {
  if (QwIsNT()) return true;
  return RegKey::Open(HKEY_LOCAL_MACHINE, kLogonKey, KEY_READ)
      .ReadDword("UserProfiles")
      .value_or(0);
}
