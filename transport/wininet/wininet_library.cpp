#include "transport/wininet/wininet_library.h"

#include <cstdio>

#include "cross/util/config/settings.h"

namespace {

constexpr char kWinInetDll[] = "wininet.dll";
constexpr char kRefusedVersionSetting[] = "InvalidWinInetVer";

struct WinInet {
  bool loaded = false;
  DynamicLibrary library;
  WinInetSessionCalls calls;
};

// Written while the DLL starts, on one thread, and only read afterwards.
WinInet& GetWinInet() {
  static WinInet wininet;
  return wininet;
}

bool IsAllowed(HMODULE module) {
  QxStr refused;
  if (QwGetMachineSettingsString({}, kRefusedVersionSetting, refused) != ERROR_SUCCESS) {
    return true;
  }
  const QxVersionInfo info(module);
  const std::optional<QxFixedVersion> version = info.GetFixedVersion();
  // A module without a version can't be shown to be newer than the refused one.
  return version && QxIsWinInetVersionAllowed(*version, refused.View());
}

}  // namespace

bool QxIsWinInetVersionAllowed(const QxFixedVersion& version,
                               std::optional<std::string_view> refused) {
  if (!refused) return true;
  unsigned parts[4] = {};
  const std::string text(*refused);
  std::sscanf(text.c_str(), "%u.%u.%u.%u", &parts[0], &parts[1], &parts[2], &parts[3]);
  const DWORD high = MAKELONG(parts[1], parts[0]);
  const DWORD low = MAKELONG(parts[3], parts[2]);
  return version.most_significant > high ||
         (version.most_significant == high && version.least_significant > low);
}

HMODULE QxLoadWinInet() {
  WinInet& wininet = GetWinInet();
  if (!wininet.loaded) {
    wininet.loaded = true;
    DynamicLibrary library = DynamicLibrary::LoadSystem(kWinInetDll);
    if (library && IsAllowed(library.Get())) wininet.library = std::move(library);
  }
  return wininet.library.Get();
}

HMODULE QxInitWinInet() {
  WinInet& wininet = GetWinInet();
  if (wininet.calls.InternetOpenA) return wininet.library.Get();
  if (!QxLoadWinInet()) return nullptr;
  const DynamicLibrary& library = wininet.library;
  WinInetSessionCalls& calls = wininet.calls;
  library.Bind(calls.InternetConnectA, "InternetConnectA");
  library.Bind(calls.InternetCloseHandle, "InternetCloseHandle");
  library.Bind(calls.InternetGetConnectedState, "InternetGetConnectedState");
  library.Bind(calls.InternetQueryOptionA, "InternetQueryOptionA");
  library.Bind(calls.InternetOpenA, "InternetOpenA");
  return library.Get();
}

const WinInetSessionCalls& QxWinInetSessionCalls() { return GetWinInet().calls; }

const DynamicLibrary& QxWinInetLibrary() { return GetWinInet().library; }

QxStr QxTakeWinInetText(char* text) {
  QxStr result(text);
  if (text) GlobalFree(text);
  return result;
}
