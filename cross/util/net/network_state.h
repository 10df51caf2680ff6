// Whether the machine is online: through a LAN card that has an address and a connected medium,
// or through a dial-up connection. The HTTP locations ask before they connect.
#pragma once

#include "cross/util/net/network_calls.h"

// The agent's per-user setting that decides the dial-up state without asking Windows.
inline constexpr char kDialUpSection[] = "Qor Agent";
inline constexpr char kDialUpSetting[] = "isdialup";

bool QxIsNetworkConnected(const NetworkCalls& calls = WindowsNetworkCalls());
bool QxIsLanConnected(const NetworkCalls& calls = WindowsNetworkCalls());
// Whether a state was found; `connected` is false unless it was found true. Records why when
// the dial-up library lacks its entry point.
bool QxIsDialUpConnected(bool& connected, const NetworkCalls& calls = WindowsNetworkCalls());

// Windows NT: a card of the registry's card list, else one of the network class of Windows 2000
// and later, that has an address and a connected medium.
bool QxIsLanConnectedNT(const NetworkCalls& calls = WindowsNetworkCalls());
bool QxFindAdapterNT5(const NetworkCalls& calls = WindowsNetworkCalls());
