// Where an HTTP redirect points, as the transfers that follow no redirect blindly read it: a
// request that carries an account may follow one only to its own scheme, host and port.
#pragma once

#include "cross/util/base/win32.h"

#include <wininet.h>

#include <optional>
#include <string_view>

#include "cross/util/text/qx_str.h"

// The hops that one transfer follows at most, so that a loop of redirects ends.
inline constexpr int kMaxRedirects = 5;

// 301, 302, 303, 307 and 308.
bool QxIsRedirect(DWORD status);

// The place that answered: its scheme with its colon ("http:"), its host with an optional
// ":port", the port that stands for none, and the path of the request.
struct RedirectOrigin {
  std::string_view scheme;
  std::string_view server;
  INTERNET_PORT default_port;
  std::string_view path;
};

struct RedirectTarget {
  // The whole URL, for a text; a relative one is made whole from the origin.
  QxStr url;
  // The same scheme, host and port as the origin.
  bool same_server = false;
  // From the first "/" on, query included.
  QxStr path;
};

// None for an empty Location.
std::optional<RedirectTarget> QxResolveRedirect(const RedirectOrigin& origin,
                                                std::string_view location);
