#include "cross/util/system/privilege.h"

#include "cross/util/base/handle.h"
#include "cross/util/diagnostics/errors.h"
#include "cross/util/system/os_version.h"

bool QwEnablePrivilege(const char* privilege, bool enable, bool* was_enabled) {
  if (was_enabled) *was_enabled = false;
  if (!QwIsNT()) return true;
  UniqueHandle token;
  TOKEN_PRIVILEGES change = {};
  change.PrivilegeCount = 1;
  change.Privileges[0].Attributes = enable ? SE_PRIVILEGE_ENABLED : 0;
  TOKEN_PRIVILEGES previous = {};
  DWORD previous_size = 0;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, token.Put()) ||
      !LookupPrivilegeValueA(nullptr, privilege, &change.Privileges[0].Luid) ||
      !AdjustTokenPrivileges(token.Get(), FALSE, &change, sizeof previous, &previous,
                             &previous_size)) {
    QxRaiseLastError();
    return false;
  }
  // The call succeeds even for a privilege that the token doesn't hold, and says so only here.
  if (GetLastError() == ERROR_NOT_ALL_ASSIGNED) {
    QxRaiseLastError();
    return false;
  }
  // Windows lists only the privileges it changed: one it left alone was as asked already.
  if (was_enabled) {
    *was_enabled = previous.PrivilegeCount == 0
                       ? enable
                       : (previous.Privileges[0].Attributes & SE_PRIVILEGE_ENABLED) != 0;
  }
  return true;
}
