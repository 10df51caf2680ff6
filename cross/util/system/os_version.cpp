#include "cross/util/system/os_version.h"

#include "cross/util/base/dynamic_library.h"
#include "cross/util/diagnostics/errors.h"

namespace {

// Windows ME reports 4.90; Windows 98 and its second edition report 4.10.
constexpr DWORD kWinMeMinor = 90;
constexpr DWORD kWin98Minor = 10;

int Win9xCode(const OsVersion& version) {
  if (version.major != 4) return kOsUnknown;
  if (version.minor == 0) return kOsWin95;
  return version.minor < kWinMeMinor ? kOsWin98 : kOsWinMe;
}

int NtCode(const OsVersion& version, bool allow_later) {
  const int later = allow_later ? kOsLater : kOsUnknown;
  switch (version.major) {
    case 5:
      switch (version.minor) {
        case 0: return kOsWin2000;
        case 1: return kOsWinXp;
        // The 64-bit edition of XP is 5.2, like Server 2003; a 32-bit program sees it as WOW64.
        case 2: return version.wow64 ? kOsWinXp : kOsServer2003;
        default: return kOsUnknown;
      }
    case 6:
      if (version.minor == 0) return kOsVista;
      return version.minor == 1 ? kOsWin7 : later;
    default: return version.major < 5 ? kOsNt4 : later;
  }
}

}  // namespace

int OsVersionCode(const OsVersion& version, bool allow_later) {
  switch (version.platform) {
    case Platform::kWin9x: return Win9xCode(version);
    case Platform::kNt: return NtCode(version, allow_later);
    default: return kOsUnknown;
  }
}

bool IsOsVersionCode(int code, int wanted, bool or_later) {
  return or_later ? code >= wanted && code <= kOsLastLaterCode : code == wanted;
}

bool HasSysnative(const OsVersion& version) {
  // XP's 64-bit edition has no alias, though its programs run under WOW64.
  return version.wow64 && OsVersionCode(version, true) != kOsWinXp;
}

OsVersion CurrentOsVersion() {
  OSVERSIONINFOEXA extended{};
  extended.dwOSVersionInfoSize = sizeof extended;
  auto* info = reinterpret_cast<OSVERSIONINFOA*>(&extended);
  if (!GetVersionExA(info)) {
    // Windows before NT 4 SP6 knows the plain structure only.
    info->dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
    if (!GetVersionExA(info)) return {};
  }
  OsVersion version;
  if (info->dwPlatformId == VER_PLATFORM_WIN32_NT) version.platform = Platform::kNt;
  if (info->dwPlatformId == VER_PLATFORM_WIN32_WINDOWS) version.platform = Platform::kWin9x;
  version.major = info->dwMajorVersion;
  version.minor = info->dwMinorVersion;
  version.wow64 = QwIsWow64();
  return version;
}

const OsVersion& CachedOsVersion() {
  static const OsVersion version = CurrentOsVersion();
  return version;
}

int QwGetOsVersionCode(bool allow_later) { return OsVersionCode(CurrentOsVersion(), allow_later); }

int QwGetOsVersionCached() {
  static const int code = QwGetOsVersion();
  return code;
}

bool QwIsWin2000(bool or_later) {
  return IsOsVersionCode(QwGetOsVersionEx(), kOsWin2000, or_later);
}
bool QwIsWinXP(bool or_later) { return IsOsVersionCode(QwGetOsVersionEx(), kOsWinXp, or_later); }
bool QwIsVista(bool or_later) { return IsOsVersionCode(QwGetOsVersionEx(), kOsVista, or_later); }
bool QwIsWin7(bool or_later) { return IsOsVersionCode(QwGetOsVersionEx(), kOsWin7, or_later); }

bool QwIsWow64() {
  using IsWow64ProcessFunction = BOOL WINAPI(HANDLE, BOOL*);
  static const DynamicLibrary kernel32 = DynamicLibrary::LoadSystem("kernel32.dll");
  static IsWow64ProcessFunction* const is_wow64_process =
      kernel32.Find<IsWow64ProcessFunction>("IsWow64Process");
  if (!is_wow64_process) return false;
  BOOL wow64 = FALSE;
  if (!is_wow64_process(GetCurrentProcess(), &wow64)) {
    QxRaiseLastError();
    return false;
  }
  return wow64;
}

bool QwHasSysnative() { return HasSysnative(CachedOsVersion()); }

bool QwIsNT() { return CachedOsVersion().platform == Platform::kNt; }
bool QwIs9x() { return CachedOsVersion().platform == Platform::kWin9x; }
bool QwIsWin98() { return QwIs9x() && CachedOsVersion().minor == kWin98Minor; }
