// The Windows calls behind the network state, as one table of entry points, so that a test can
// answer any of them and run every platform's branch. The registry is read directly, since a
// test has a registry of its own.
#pragma once

#include "cross/util/base/win32.h"

#include <nb30.h>

#include "cross/util/base/dynamic_library.h"
#include "cross/util/system/os_version.h"

// The TCP/IP stack's query entry of Windows 9x, exported by WSOCK32.DLL under no header's name.
using WsControlFunction = DWORD WINAPI(DWORD protocol, DWORD action, void* request,
                                       DWORD* request_length, void* response,
                                       DWORD* response_length);
using NetbiosFunction = UCHAR WINAPI(NCB* block);
// RasEnumConnectionsA, over a buffer of RASCONNA records whose first one carries their size.
using RasEnumConnectionsFunction = DWORD WINAPI(void* connections, DWORD* size, DWORD* count);

struct RasBinding {
  DynamicLibrary library;  // Held while the entry point is called.
  bool loaded = false;
  RasEnumConnectionsFunction* enum_connections = nullptr;
};

struct NetworkCalls {
  Platform platform = Platform::kOther;
  bool vista_or_later = false;

  // The NDIS driver's statistics are read through a DOS device name.
  decltype(QueryDosDeviceA)* query_dos_device = nullptr;
  decltype(DefineDosDeviceA)* define_dos_device = nullptr;
  decltype(CreateFileA)* create_file = nullptr;
  decltype(DeviceIoControl)* device_io_control = nullptr;
  decltype(CloseHandle)* close_handle = nullptr;

  // Null where NETAPI32.DLL or its export is missing.
  NetbiosFunction* netbios = nullptr;
  // Null while WSOCK32.DLL is not loaded or lacks the export.
  WsControlFunction* (*find_ws_control)() = nullptr;
  // Loads RASAPI32.DLL for one question, and lets it go afterwards: few processes ever ask.
  RasBinding (*bind_ras)() = nullptr;
};

// This machine's, bound once per process.
const NetworkCalls& WindowsNetworkCalls();
