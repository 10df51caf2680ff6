// Whether a network card's medium is connected, as its NDIS driver says, and, where the driver
// can't say, whether NetBIOS knows an adapter with an address.
#pragma once

#include "cross/util/base/win32.h"

#include <span>

#include "cross/util/net/network_calls.h"
#include "cross/util/text/qx_str.h"

// Asks the driver of a device such as a card's service name, through a DOS device name that is
// defined for the length of the query when it is missing. A Win32 code.
DWORD QxNdisQueryOid(const QxStr& device, DWORD oid, std::span<std::uint8_t> buffer,
                     DWORD& returned, const NetworkCalls& calls = WindowsNetworkCalls());

bool QxIsAdapterConnected(const QxStr& device, const NetworkCalls& calls = WindowsNetworkCalls());

// Windows NT only: whether the test ran, and in `found` whether an adapter has a non-zero address.
bool QxHasNetbiosAdapter(bool& found, const NetworkCalls& calls = WindowsNetworkCalls());
