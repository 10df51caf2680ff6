// A network that the tests describe: the answers of the NDIS driver, NetBIOS, RAS and the
// Windows 9x stack, behind a table of entry points like Windows' own.
#pragma once

#include "cross/util/base/win32.h"

#include <map>
#include <string>
#include <vector>

#include "cross/util/net/network_calls.h"
#include "cross/util/net/tdi_interfaces.h"

struct FakeInterface {
  DWORD index;
  DWORD type;
  std::string description;
  std::string physical_address;
};

struct FakeAddress {
  DWORD address;
  DWORD index;
  DWORD mask;
  DWORD context;
};

struct FakeNetwork {
  // What was asked, one line per call, such as "define \Device\card".
  std::vector<std::string> calls;

  // NDIS: the failures of each step, and each device's medium state; a device without one lets
  // the query fail.
  DWORD query_dos_status = ERROR_SUCCESS;
  DWORD define_status = ERROR_SUCCESS;
  DWORD remove_status = ERROR_SUCCESS;
  DWORD open_status = ERROR_SUCCESS;
  std::map<std::string, DWORD> media_states;

  // NetBIOS: adapter numbers with their addresses, and the return code of one command.
  std::map<UCHAR, std::string> netbios_adapters;
  UCHAR failing_netbios_command = 0;

  // RAS.
  bool ras_loaded = true;
  bool ras_function = true;
  DWORD ras_status = ERROR_SUCCESS;
  DWORD ras_connections = 0;

  // The Windows 9x stack, and the query id that fails.
  bool has_ws_control = true;
  std::vector<FakeInterface> interfaces;
  std::vector<FakeAddress> addresses;
  std::optional<DWORD> failing_query_id;

  // A table for the platform whose entries answer from this network.
  NetworkCalls Calls(Platform platform, bool vista_or_later = true) const;
};

// The one that the table's entries answer from, made anew for each test.
FakeNetwork& Fake();
void ResetFake();
