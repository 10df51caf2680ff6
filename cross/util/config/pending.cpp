#include "cross/util/config/pending.h"

#include "cross/util/system/win32.h"

#include <objbase.h>
#include <sddl.h>

#include <algorithm>
#include <vector>

#include "cross/util/system/handle.h"
#include "cross/util/text/converted_text.h"
#include "cross/util/text/string_util.h"

namespace pending {
namespace {

constexpr DWORD kMaxNameLength = 260;
constexpr char kSystemAccountFallback[] = "SYSTEM";
constexpr char kUtf8Mark[] = "\xEF\xBB\xBF";
constexpr std::size_t kGuidTextLength = 39;

}  // namespace

bool QwGetUserName(QxStr& name, std::size_t size) {
  DWORD length = kMaxNameLength;
  const bool found = GetUserNameA(name.GetBuffer(length), &length);
  name.ReleaseBuffer(found ? kNotFound : 0);
  const bool fits = name.GetLength() < size;
  if (name.IsEmpty() || !fits) name = QwGetSystemAccountName();
  return fits;
}

const QxStr& QwGetSystemAccountName() {
  static const QxStr name = [] {
    SID_IDENTIFIER_AUTHORITY nt_authority = SECURITY_NT_AUTHORITY;
    PSID sid = nullptr;
    if (!AllocateAndInitializeSid(&nt_authority, 1, SECURITY_LOCAL_SYSTEM_RID, 0, 0, 0, 0, 0, 0, 0,
                                  &sid)) {
      return QxStr(kSystemAccountFallback);
    }
    char account[kMaxNameLength];
    char domain[kMaxNameLength];
    DWORD account_size = sizeof account;
    DWORD domain_size = sizeof domain;
    SID_NAME_USE use;
    const bool found =
        LookupAccountSidA(nullptr, sid, account, &account_size, domain, &domain_size, &use);
    FreeSid(sid);
    return QxStr(found ? account : kSystemAccountFallback);
  }();
  return name;
}

bool QwIsRunningAsSystem() {
  char name[kMaxNameLength];
  DWORD size = sizeof name;
  return GetUserNameA(name, &size) && EqualsNoCase(name, QwGetSystemAccountName());
}

QxStr QwGetUserDomain() {
  UniqueHandle token;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.Put())) return {};
  std::vector<BYTE> user(4096);
  DWORD size = user.size();
  if (!GetTokenInformation(token.Get(), TokenUser, user.data(), size, &size)) return {};
  char account[kMaxNameLength];
  char domain[kMaxNameLength];
  DWORD account_size = sizeof account;
  DWORD domain_size = sizeof domain;
  SID_NAME_USE use;
  const PSID sid = reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid;
  if (!LookupAccountSidA(nullptr, sid, account, &account_size, domain, &domain_size, &use)) {
    return {};
  }
  return domain;
}

std::optional<QxStr> QwGetAccountSidText(const QxStr& account) {
  DWORD sid_size = 0;
  DWORD domain_size = 0;
  SID_NAME_USE use;
  LookupAccountNameA(nullptr, account.c_str(), nullptr, &sid_size, nullptr, &domain_size, &use);
  if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return std::nullopt;
  std::vector<BYTE> sid(sid_size);
  std::vector<char> domain(domain_size + 1);
  if (!LookupAccountNameA(nullptr, account.c_str(), sid.data(), &sid_size, domain.data(),
                          &domain_size, &use)) {
    return std::nullopt;
  }
  UniqueLocal<char> text;
  if (!ConvertSidToStringSidA(sid.data(), text.Put())) return std::nullopt;
  return QxStr(text.Get());
}

QxStr QwPathAddBackslash(std::string_view path) {
  QxStr with = path;
  if (!path.ends_with('\\')) with += '\\';
  return with;
}

bool HasSysnative() {
  OSVERSIONINFOA version = {};
  version.dwOSVersionInfoSize = sizeof version;
  GetVersionExA(&version);
  // Windows XP and its 64-bit edition have no "Sysnative" alias.
  const bool xp = version.dwMajorVersion == 5 && version.dwMinorVersion >= 1;
  BOOL wow64 = FALSE;
  return IsWow64Process(GetCurrentProcess(), &wow64) && wow64 && !xp;
}

QxStr QwNewGuidString(bool keep_braces) {
  GUID guid;
  wchar_t text[kGuidTextLength];
  if (FAILED(CoCreateGuid(&guid)) || !StringFromGUID2(guid, text, kGuidTextLength)) return {};
  QxStr lower = QwConvertedText::AnsiFromWide(text).MakeLower();
  return keep_braces ? lower : lower.Slice(1, lower.GetLength() - 1);
}

bool QwDirectoryExists(std::string_view path) {
  const DWORD attributes = GetFileAttributesA(QxStr(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool QwCreateDirectoryPath(const QxStr& path) {
  for (std::size_t slash = FindChar(path, '\\'); slash != kNotFound;
       slash = FindChar(path, '\\', slash + 1)) {
    if (slash > 0 && path[slash - 1] != ':')
      CreateDirectoryA(path.Slice(0, slash).c_str(), nullptr);
  }
  CreateDirectoryA(path.c_str(), nullptr);
  return QwDirectoryExists(path);
}

std::optional<QxKVListMap> QxLoadKVListMap(const QxStr& path) {
  const UniqueHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return std::nullopt;
  std::string bytes(GetFileSize(file.Get(), nullptr), '\0');
  DWORD read = 0;
  if (!ReadFile(file.Get(), bytes.data(), bytes.size(), &read, nullptr)) return std::nullopt;
  bytes.resize(read);
  QxStr text = bytes;
  if (bytes.starts_with(kUtf8Mark)) {
    text = QwConvertedText::AnsiFromUtf8(std::string_view(bytes).substr(sizeof kUtf8Mark - 1));
  }
  QxStream stream(text);
  QxKVListMap sections;
  sections.Read(stream);
  return sections;
}

QxStr QxExpandMacros(QxStr text, const QxKVList& macros) {
  for (const auto& [name, value] : macros) {
    QwStrReplace(text, name, value, Occurrences::kAll, Case::kIgnore);
  }
  return text;
}

}  // namespace pending
