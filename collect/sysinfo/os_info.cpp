#include "collect/sysinfo/os_info.h"

#include <span>

#include "cross/util/config/reg_key.h"
#include "cross/util/system/os_version.h"

namespace {

constexpr DWORD kExtendedVersionSize = sizeof(OSVERSIONINFOEXA);
constexpr DWORD kBasicVersionSize = sizeof(OSVERSIONINFOA);
constexpr std::size_t kMaxRegistryText = MAX_PATH;
constexpr DWORD kWin9xBuildMask = 0xFFFF;
constexpr DWORD kWinMeMinor = 90;
constexpr char kNtPrefix[] = "Windows NT";
constexpr char kWin98Type[] = "Win98";

constexpr char kProductOptionsKey[] = "System\\CurrentControlSet\\Control\\ProductOptions";
constexpr char kNtCurrentVersionKey[] = "Software\\Microsoft\\Windows NT\\CurrentVersion";
constexpr char k9xCurrentVersionKey[] = "Software\\Microsoft\\Windows\\CurrentVersion";

// A major version with this mark matches every minor version and product type.
constexpr DWORD kAny = MAXDWORD;
// A row matches minor versions from `minor` up.
enum class Minor { kExactly, kOrMore };

struct VersionRow {
  DWORD major;
  DWORD minor;
  Minor minor_match;
  DWORD product_type;  // kAny, or VER_NT_WORKSTATION, or kOther for any but workstation
  const char* format;
  bool with_platform;  // whether the platform id follows the build
};

constexpr DWORD kOther = MAXDWORD - 1;

// A row with a null format gives no text.
constexpr VersionRow kWow64Versions[] = {
    {5, 2, Minor::kOrMore, kAny, "Windows XP x64 %d.%d, build %d %d", true},
    {5, 0, Minor::kOrMore, kAny, nullptr, false},
    {6, 0, Minor::kExactly, VER_NT_WORKSTATION, "Windows Vista x64 %d.%d, build %d %d", true},
    {6, 0, Minor::kExactly, kOther, "Windows Server 2008 x64 %d.%d, build %d", false},
    {6, 1, Minor::kExactly, VER_NT_WORKSTATION, "Windows 7 x64 %d.%d, build %d", false},
    {6, 1, Minor::kExactly, kOther, "Windows Server 2008 R2 x64 %d.%d, build %d", false},
    {kAny, 0, Minor::kOrMore, kAny, "Windows NT x64 %d.%d, build %d", false},
};

constexpr VersionRow kNtVersions[] = {
    {5, 0, Minor::kExactly, kAny, "Windows 2000 %d.%d, build %d", false},
    {5, 1, Minor::kExactly, kAny, "Windows XP %d.%d, build %d", false},
    {5, 2, Minor::kExactly, kAny, "Windows 2003 %d.%d, build %d", false},
    {5, 0, Minor::kOrMore, kAny, "Windows 2003+ %d.%d, build %d", false},
    {6, 0, Minor::kExactly, VER_NT_WORKSTATION, "Windows Vista %d.%d, build %d", false},
    {6, 0, Minor::kExactly, kOther, "Windows Server 2008 %d.%d, build %d", false},
    {6, 1, Minor::kExactly, VER_NT_WORKSTATION, "Windows 7 %d.%d, build %d", false},
    {6, 1, Minor::kExactly, kOther, "Windows Server 2008 R2 %d.%d, build %d", false},
    {kAny, 0, Minor::kOrMore, kAny, "Windows NT %d.%d, build %d", false},
};

struct SuiteRow {
  WORD bit;
  const char* sentence;
};

constexpr SuiteRow kSuites[] = {
    {VER_SUITE_SMALLBUSINESS,
     "Microsoft Small Business Server was once installed on the system, but may have been "
     "upgraded to another version of Windows;"},
    {VER_SUITE_ENTERPRISE,
     "Windows NT 4.0 Enterprise Edition, Windows 2000 Advanced Server, or Windows Server 2003, "
     "Enterprise Edition is installed;"},
    {VER_SUITE_BACKOFFICE, "Microsoft BackOffice components are installed;"},
    {VER_SUITE_TERMINAL, "Terminal Services is installed;"},
    {VER_SUITE_SMALLBUSINESS_RESTRICTED,
     "Microsoft Small Business Server is installed with the restrictive client license in "
     "force;"},
    {VER_SUITE_DATACENTER,
     "Windows 2000 Datacenter Server or Windows Server 2003, Datacenter Edition is installed;"},
    {VER_SUITE_PERSONAL,
     "Windows Vista Home Premium, Windows Vista Home Basic, or Windows XP Home Edition is "
     "installed;"},
    {VER_SUITE_BLADE, "Windows Server 2003, Web Edition is installed;"},
    {VER_SUITE_SINGLEUSERTS,
     "Terminal Services is installed, but only one interactive session is supported;"},
    {VER_SUITE_STORAGE_SERVER,
     "Windows Storage Server 2003 R2 or Windows Storage Server 2003 is installed;"},
    {VER_SUITE_COMPUTE_SERVER, "Windows Server 2003, Compute Cluster Edition is installed;"},
    {VER_SUITE_WH_SERVER, "Windows Home Server is installed;"},
};

bool Matches(const VersionRow& row, const OSVERSIONINFOEXA& info) {
  if (row.major == kAny) return true;
  if (row.major != info.dwMajorVersion) return false;
  const bool minor = row.minor_match == Minor::kExactly ? info.dwMinorVersion == row.minor
                                                        : info.dwMinorVersion >= row.minor;
  if (!minor) return false;
  if (row.product_type == kAny) return true;
  const bool workstation = info.wProductType == VER_NT_WORKSTATION;
  return row.product_type == kOther ? !workstation : workstation;
}

QxStr DescribeNt(std::span<const VersionRow> rows, const OSVERSIONINFOEXA& info) {
  for (const VersionRow& row : rows) {
    if (!Matches(row, info)) continue;
    if (!row.format) return {};
    const int major = static_cast<int>(info.dwMajorVersion);
    const int minor = static_cast<int>(info.dwMinorVersion);
    const int build = static_cast<int>(info.dwBuildNumber);
    return row.with_platform
               ? QxStr::Format(row.format, major, minor, build, static_cast<int>(info.dwPlatformId))
               : QxStr::Format(row.format, major, minor, build);
  }
  return {};
}

QxStr Describe9x(const OSVERSIONINFOEXA& info) {
  const int build = static_cast<int>(info.dwBuildNumber & kWin9xBuildMask);
  if (info.dwMinorVersion == 0) return QxStr::Format("Windows 95, build %d", build);
  if (info.dwMinorVersion < kWinMeMinor) return QxStr::Format("Windows 98, build %d", build);
  return QxStr::Format("Windows ME, build %d", build);
}

// A key or value that is missing leaves the field as it was.
void ReadMachineText(const char* path, const char* name, QxStr& field) {
  const RegKey key = RegKey::Open(HKEY_LOCAL_MACHINE, path, KEY_QUERY_VALUE);
  if (const std::optional<QxStr> text = key.ReadString(name, kMaxRegistryText)) field = *text;
}

}  // namespace

QxWindowsVersion QxDescribeWindows(const OSVERSIONINFOEXA& info, bool wow64) {
  if (wow64) return {DescribeNt(kWow64Versions, info), true};
  switch (info.dwPlatformId) {
    case VER_PLATFORM_WIN32_NT: return {DescribeNt(kNtVersions, info), true};
    case VER_PLATFORM_WIN32_WINDOWS: return {Describe9x(info), false};
    case VER_PLATFORM_WIN32s: return {"Windows 3.1", false};
    default: return {};
  }
}

QxStr QxDescribeProductSuite(WORD suite_mask) {
  for (const SuiteRow& row : kSuites) {
    if (suite_mask & row.bit) return row.sentence;
  }
  return {};
}

QxKVList QxPublishOsValues(const QxOsFields& fields, bool win_nt, bool win98) {
  QxKVList values;
  values.AddValue("WindowsVersion", fields.version);
  values.AddValue("OS Info", fields.service_pack);
  values.AddValue("OSMode", fields.mode);
  values.AddValue("ProductName", fields.product_name);
  if (win_nt) values.AddValue("ProductType", fields.product_type);
  if (win98) values.AddValue("ProductType", kWin98Type);
  if (win_nt) values.AddValue("ProductSuite", fields.product_suite);
  values.AddValue("WindowsDirectory", fields.windows_dir);
  return values;
}

bool QxSysOSInfo::Collect() {
  OSVERSIONINFOEXA info = {};
  info.dwOSVersionInfoSize = kExtendedVersionSize;
  const bool extended = GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&info));
  if (!extended) {
    info = {};
    info.dwOSVersionInfoSize = kBasicVersionSize;
    GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&info));
  }
  const bool wow64 = QwIsWow64();
  const QxWindowsVersion version = QxDescribeWindows(info, wow64);
  SetWinNT(version.nt);
  if (info.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS && !wow64) {
    ReadMachineText(k9xCurrentVersionKey, "ProductName", fields_.product_name);
  }
  if (version.nt) {
    ReadMachineText(kProductOptionsKey, "ProductType", fields_.product_type);
    ReadMachineText(kNtCurrentVersionKey, "ProductName", fields_.product_name);
  }
  fields_.version = version.text;
  fields_.service_pack = info.szCSDVersion;
  fields_.mode = wow64 ? "64-bit" : "32-bit";
  char windows_dir[MAX_PATH] = {};
  if (GetWindowsDirectoryA(windows_dir, sizeof windows_dir)) fields_.windows_dir = windows_dir;
  // One sentence per collection, so a second collection does not repeat it.
  if (extended) fields_.product_suite = QxDescribeProductSuite(info.wSuiteMask);
  PublishValues();
  return true;
}

void QxSysOSInfo::PublishValues() {
  const bool win98 = QwGetOsVersionCached() == kOsWin98;
  SetAllValues(QxPublishOsValues(fields_, IsWinNT(), win98));
  QxSysInfo::PublishValues();
}

bool QxSysOSInfo::Load(const QxStr& name, const QxKVListMap& sections) {
  const QxSectionReader reader(*this, FindSection(name, sections));
  if (!reader.Require("WindowsVersion", fields_.version) ||
      !reader.Require("ProductName", fields_.product_name) ||
      !reader.Require("OSMode", fields_.mode) || !reader.Require("OS Info", fields_.service_pack) ||
      !reader.Require("WindowsDirectory", fields_.windows_dir)) {
    return false;
  }
  const bool nt = QwStrStartsWith(fields_.version, kNtPrefix, Case::kMatch);
  SetWinNT(nt);
  // A saved Windows NT set without its type is recorded, yet still loads.
  if (nt) reader.Require("ProductType", fields_.product_type);
  PublishValues();
  return true;
}
