// Host names and IPv4 addresses: of a host, of this machine, and of the host a location names.
// All of them need WinSock started, which the module does when it loads.
#pragma once

#include <cstddef>
#include <string_view>

#include "cross/util/text/qx_str.h"

inline constexpr std::size_t kMaxHostText = 260;

// The host's addresses in dotted form, joined by ";" in the resolver's order, as many whole ones
// as fit `size` with a terminator. A name that doesn't resolve leaves `addresses` as it was: an
// unresolvable name is no error.
bool QwGetHostAddresses(const QxStr& host, QxStr& addresses, std::size_t size = kMaxHostText);
bool QwGetLocalHostAddresses(QxStr& addresses, std::size_t size = kMaxHostText);

// This machine's full DNS name. False, with the reason reported, when WinSock can't name the
// machine or the name does not fit `size` with its terminator.
bool QwGetLocalHostFqdn(QxStr& name, std::size_t size = kMaxHostText);

struct LocationHost {
  QxStr host;
  int port = 0;  // 0 when the location names none
};

// From a URL, a UNC path, or a bare "host:port".
LocationHost QwGetLocationHost(std::string_view location);

// Whether the host names this machine: "localhost", a loopback address, or the machine's name,
// full DNS name or one of its addresses. The location's own host is never looked up.
bool QwIsLocalHost(std::string_view location);
// The same for a location that is a URL, "file:" included; false for anything else.
bool QwIsLocalUrl(std::string_view location);
