// WinInet, loaded at run time so that the DLL also loads where it is missing, or where the machine
// settings refuse the installed version; and the session entry points that every location shares.
#pragma once

#include "cross/util/base/win32.h"

#include <wininet.h>

#include <optional>
#include <string_view>

#include "cross/util/base/dynamic_library.h"
#include "cross/util/image/version_info.h"
#include "cross/util/text/qx_str.h"

struct WinInetSessionCalls {
  decltype(::InternetOpenA)* InternetOpenA = nullptr;
  decltype(::InternetConnectA)* InternetConnectA = nullptr;
  decltype(::InternetCloseHandle)* InternetCloseHandle = nullptr;
  decltype(::InternetGetConnectedState)* InternetGetConnectedState = nullptr;
  decltype(::InternetQueryOptionA)* InternetQueryOptionA = nullptr;
};

// Loads WinInet once per process; later calls give the first answer. None when it is missing or
// no newer than the machine setting "InvalidWinInetVer".
HMODULE QxLoadWinInet();
// The same, binding the session entry points the first time a module is found.
HMODULE QxInitWinInet();
// All empty until QxInitWinInet has found WinInet.
const WinInetSessionCalls& QxWinInetSessionCalls();
// The module that QxLoadWinInet kept, for binding further entry points; empty without one.
const DynamicLibrary& QxWinInetLibrary();

// The text that WinInet handed out for a per-connection option, which is the caller's to free.
QxStr QxTakeWinInetText(char* text);

// Whether a WinInet of this version may be used, given the refused version as "a.b.c.d" (missing
// parts are 0). Only a version above the refused one passes; no setting refuses nothing.
bool QxIsWinInetVersionAllowed(const QxFixedVersion& version,
                               std::optional<std::string_view> refused);
