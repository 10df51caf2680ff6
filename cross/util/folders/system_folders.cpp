#include "cross/util/folders/system_folders.h"

#include "cross/util/base/win32.h"

#include <aclapi.h>
#include <sddl.h>

#include <vector>

#include "cross/util/base/handle.h"
#include "cross/util/diagnostics/error_codes.h"
#include "cross/util/diagnostics/errors.h"
#include "cross/util/files/file_utils.h"
#include "cross/util/paths/path.h"
#include "cross/util/paths/path_lookup.h"
#include "cross/util/text/multibyte.h"

namespace {

// Full control for SYSTEM and the Administrators and reading for the users, on the folder and all
// that it will hold. Protected, so that nothing comes from the common application data folder,
// where every user may create files.
constexpr char kSystemFolderAccess[] = "D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FRFX;;;BU)";
constexpr char kSystemSid[] = "S-1-5-18";
constexpr char kAdministratorsSid[] = "S-1-5-32-544";
constexpr char kUnknownOwner[] = "unknown";
// Whatever the folder is shared with, it is only looked at.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// A folder opens only with backup semantics; a link in its place is opened, not followed.
constexpr DWORD kOpenFolderItself = FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT;

UniqueHandle OpenFolderItself(const QxStr& folder, DWORD access) {
  return UniqueHandle(CreateFileA(folder.c_str(), access, kShareAll, nullptr, OPEN_EXISTING,
                                  kOpenFolderItself, nullptr));
}

std::optional<QxStr> SidText(PSID sid) {
  char* text = nullptr;
  if (!sid || !ConvertSidToStringSidA(sid, &text)) return std::nullopt;
  const UniqueLocal<char> owner(text);
  return QxStr(text);
}

std::optional<QxStr> AccessText(PSECURITY_DESCRIPTOR descriptor) {
  char* text = nullptr;
  if (!ConvertSecurityDescriptorToStringSecurityDescriptorA(
          descriptor, SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &text, nullptr)) {
    return std::nullopt;
  }
  const UniqueLocal<char> owner(text);
  return QxStr(text);
}

std::optional<FolderSecurity> ReadFolderSecurity(const QxStr& folder) {
  const UniqueHandle handle = OpenFolderItself(folder, READ_CONTROL | FILE_READ_ATTRIBUTES);
  BY_HANDLE_FILE_INFORMATION information;
  if (!handle || !GetFileInformationByHandle(handle.Get(), &information) ||
      !(information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
      (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    return std::nullopt;
  }
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetSecurityInfo(handle.Get(), SE_FILE_OBJECT,
                      OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner, nullptr,
                      nullptr, nullptr, &descriptor) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  const UniqueLocal<void> held(descriptor);
  const std::optional<QxStr> owner_text = SidText(owner);
  if (!owner_text) return std::nullopt;
  return FolderSecurity{*owner_text, AccessText(descriptor).value_or("")};
}

bool WriteFolderAccess(const QxStr& folder, PSECURITY_DESCRIPTOR descriptor) {
  BOOL present = FALSE;
  BOOL defaulted = FALSE;
  PACL list = nullptr;
  if (!GetSecurityDescriptorDacl(descriptor, &present, &list, &defaulted) || !present) return false;
  const UniqueHandle handle = OpenFolderItself(folder, WRITE_DAC);
  if (!handle) return false;
  const DWORD result = SetSecurityInfo(
      handle.Get(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
      nullptr, nullptr, list, nullptr);
  SetLastError(result);
  return result == ERROR_SUCCESS;
}

// `root` and each folder below it on the way to `dir`, each with its backslash. A root that doesn't
// lead to `dir` leaves `dir` alone as the account's.
std::vector<QxStr> FoldersFrom(const QxStr& root, const QxStr& dir) {
  const QxStr target = QwPathAddBackslash(dir);
  const bool leads = root.View().ends_with('\\') && QwStrStartsWith(target, root, Case::kIgnore);
  std::vector<QxStr> folders = {leads ? root : target};
  for (std::size_t at = folders.front().GetLength(); at < target.GetLength(); ++at) {
    if (target.View()[at] == '\\') folders.push_back(target.Slice(0, at + 1));
  }
  return folders;
}

// Whether a folder's list is the one wanted, and protected. Windows may add flags of its own, such
// as "AI", when it writes a list.
bool HasProtectedList(std::string_view found, std::string_view wanted) {
  const std::size_t found_entries = found.find('(');
  const std::size_t wanted_entries = wanted.find('(');
  if (found_entries == std::string_view::npos || wanted_entries == std::string_view::npos) {
    return found == wanted;
  }
  const std::string_view flags = found.substr(0, found_entries);
  return flags.starts_with("D:") && flags.find('P') != std::string_view::npos &&
         found.substr(found_entries) == wanted.substr(wanted_entries);
}

// The folder that holds `folder`, with its backslash; empty for a root.
QxStr ParentOf(const QxStr& folder) {
  const std::string_view bare = folder.View().substr(0, folder.GetLength() - 1);
  const std::size_t last = bare.rfind('\\');
  return last == std::string_view::npos ? QxStr() : QxStr(bare.substr(0, last + 1));
}

}  // namespace

FolderSecurityCalls& QwFolderSecurityCalls() {
  static FolderSecurityCalls calls = {ReadFolderSecurity, WriteFolderAccess};
  return calls;
}

bool QwIsSystemFolderOwner(std::string_view owner_sid) {
  return EqualsNoCase(owner_sid, kSystemSid) || EqualsNoCase(owner_sid, kAdministratorsSid);
}

bool QwSecureSystemAccountDir(const QxStr& root, const QxStr& dir, bool create) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(kSystemFolderAccess, SDDL_REVISION_1,
                                                            &descriptor, nullptr)) {
    QxRaiseLastError();
    return false;
  }
  const UniqueLocal<void> held(descriptor);
  // As Windows writes it back, so that a folder that has it already is left alone.
  const QxStr access = AccessText(descriptor).value_or(kSystemFolderAccess);
  const std::vector<QxStr> folders = FoldersFrom(root, dir);
  const FolderSecurityCalls& calls = QwFolderSecurityCalls();
  for (const QxStr& folder : folders) {
    if (QwDirectoryExists(folder)) {
      const std::optional<FolderSecurity> security = calls.read(folder);
      if (!security || !QwIsSystemFolderOwner(security->owner)) {
        QxRaiseError(kErrNotSystemFolder, folder,
                     security ? security->owner : QxStr(kUnknownOwner));
        return false;
      }
      if (!HasProtectedList(security->access, access) && !calls.write_access(folder, descriptor)) {
        QxRaiseLastError();
        return false;
      }
      continue;
    }
    // Nothing below a missing folder is there to be used.
    if (!create) return true;
    // The parents are shared with other accounts' folders, which inherit their lists.
    if (const QxStr parent = ParentOf(folder);
        &folder == &folders.front() && !parent.IsEmpty() && !QwCreateDirectoryPath(parent)) {
      return false;
    }
    SECURITY_ATTRIBUTES security{sizeof security, descriptor, FALSE};
    if (!QwCreateDirectoryPath(folder, &security)) return false;
  }
  return true;
}
