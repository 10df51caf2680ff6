// The browser's proxy settings as WinInet reads them, in the form a session can be opened with.
#pragma once

#include <optional>
#include <string_view>

#include "cross/util/text/qx_str.h"

// A ";"-separated list with the paths and queries of its entries dropped, each scheme's "//" kept
// and repeated separators written once; none when that changes nothing, case ignored.
std::optional<QxStr> QxCleanProxyList(std::string_view list);

struct IEProxyServer {
  QxStr server;
  QxStr bypass;
};

// The proxy of the browser's default connection, when WinInet is set to use one or to follow the
// browser's configuration.
std::optional<IEProxyServer> QxGetIEProxyServer();
