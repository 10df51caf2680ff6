// The interfaces and IPv4 addresses of the Windows 9x TCP/IP stack, read from its MIB tables
// through WsControl, and the LAN test built on them.
#pragma once

#include "cross/util/base/win32.h"

#include <tdiinfo.h>

#include <cstdint>
#include <forward_list>
#include <optional>
#include <vector>

#include "cross/util/base/bytes.h"
#include "cross/util/net/network_calls.h"
#include "cross/util/text/qx_str.h"

inline constexpr std::size_t kMaxTdiDescription = 127;
inline constexpr std::size_t kMaxTdiPhysicalAddress = 8;

struct QxTdiAddress {
  DWORD address;  // In network byte order.
  DWORD mask;
  DWORD context;  // The stack's number for the address.
};

struct QxTdiInterface {
  QxStr description;
  Bytes physical_address;
  DWORD index = 0;
  DWORD type = 0;  // The MIB-II interface type.
  std::forward_list<QxTdiAddress> addresses;
};

// The newest first, as the stack's tables are read.
using QxTdiInterfaces = std::forward_list<QxTdiInterface>;

// The stack's entities; none when the query fails.
std::optional<std::vector<TDIEntityID>> QxTdiListEntities(WsControlFunction* ws_control);
// The interfaces other than the loopback, each with the addresses bound to it; none when any
// query fails.
std::optional<QxTdiInterfaces> QxTdiReadInterfaces(WsControlFunction* ws_control);
// Puts the address in front of the list.
QxTdiAddress& QxTdiAddAddress(std::forward_list<QxTdiAddress>& list, DWORD address, DWORD mask,
                              DWORD context);

// Windows 9x only: whether the test ran, and in `connected` whether an interface other than the
// dial-up adapter has an address.
bool QxIsLanConnected9x(bool& connected, const NetworkCalls& calls = WindowsNetworkCalls());
