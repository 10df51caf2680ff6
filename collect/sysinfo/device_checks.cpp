#include "collect/sysinfo/device_checks.h"

#include "cross/util/base/win32.h"

#include <string>

#include "cross/util/config/reg_key.h"
#include "cross/util/system/os_version.h"

namespace {

constexpr DWORD kDriveListSize = 1024;
constexpr char kNtRootHubKey[] = "SYSTEM\\CurrentControlSet\\Enum\\USB\\ROOT_HUB";
constexpr char kWin9xRootHubKey[] = "Enum\\USB\\ROOT_HUB";
constexpr std::size_t kMaxMakerName = MAX_PATH;

}  // namespace

bool QxHasCdRomDrive() {
  char drives[kDriveListSize] = {};
  const DWORD length = GetLogicalDriveStringsA(kDriveListSize, drives);
  if (length == 0 || length > kDriveListSize) return false;
  for (const char* root = drives; *root; root += std::char_traits<char>::length(root) + 1) {
    if (GetDriveTypeA(root) == DRIVE_CDROM) return true;
  }
  return false;
}

bool QxHasUsbRootHub() {
  const RegKey hubs =
      RegKey::Open(HKEY_LOCAL_MACHINE, QwIsNT() ? kNtRootHubKey : kWin9xRootHubKey, KEY_READ);
  if (!hubs) return false;
  for (const QxStr& name : hubs.GetSubkeyNames()) {
    const RegKey hub = RegKey::Open(hubs.Get(), name, KEY_QUERY_VALUE);
    if (hub && hub.Read("Mfg", kMaxMakerName)) return true;
  }
  return false;
}
