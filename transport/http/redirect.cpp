#include "transport/http/redirect.h"

#include <cstdlib>

#include "cross/util/text/multibyte.h"

namespace {

constexpr std::string_view kHostStart = "//";

INTERNET_PORT SchemePort(std::string_view scheme) {
  if (EqualsNoCase(scheme, "https:")) return INTERNET_DEFAULT_HTTPS_PORT;
  if (EqualsNoCase(scheme, "http:")) return INTERNET_DEFAULT_HTTP_PORT;
  return 0;
}

struct HostPort {
  std::string_view host;
  INTERNET_PORT port;
};

// A host part without its account, with the port that it names or else the given one.
HostPort SplitHostPart(std::string_view part, INTERNET_PORT port) {
  const std::size_t at = FindLastChar(part, '@');
  if (at != kNotFound) part.remove_prefix(at + 1);
  const std::size_t colon = FindLastChar(part, ':');
  if (colon == kNotFound || FindChar(part, ']', colon) != kNotFound) return {part, port};
  const std::string_view digits = part.substr(colon + 1);
  return {part.substr(0, colon), digits.empty() ? port
                                                : static_cast<INTERNET_PORT>(std::strtoul(
                                                      QxStr(digits).c_str(), nullptr, 10))};
}

// Where the host part of `rest` ("//host/path") ends.
std::size_t HostPartEnd(std::string_view rest) {
  for (std::size_t i = kHostStart.size(); i < rest.size(); i += CharLength(rest, i)) {
    if (rest[i] == '/' || rest[i] == '?' || rest[i] == '#') return i;
  }
  return rest.size();
}

}  // namespace

bool QxIsRedirect(DWORD status) {
  return status == HTTP_STATUS_MOVED || status == HTTP_STATUS_REDIRECT ||
         status == HTTP_STATUS_REDIRECT_METHOD || status == HTTP_STATUS_REDIRECT_KEEP_VERB ||
         status == HTTP_STATUS_PERMANENT_REDIRECT;
}

std::optional<RedirectTarget> QxResolveRedirect(const RedirectOrigin& origin,
                                                std::string_view location) {
  if (location.empty()) return std::nullopt;
  const INTERNET_PORT origin_port =
      origin.default_port ? origin.default_port : SchemePort(origin.scheme);
  const HostPort from = SplitHostPart(origin.server, origin_port);
  RedirectTarget target;
  // An absolute URL names its scheme; "//host/path" takes the origin's.
  std::string_view scheme = origin.scheme;
  std::string_view rest = location;
  const std::size_t colon = FindChar(location, ':');
  const std::size_t slash = FindChar(location, '/');
  if (colon != kNotFound && (slash == kNotFound || colon < slash) &&
      location.substr(colon + 1).starts_with(kHostStart)) {
    scheme = location.substr(0, colon + 1);
    rest = location.substr(colon + 1);
  }
  if (rest.starts_with(kHostStart)) {
    const std::size_t end = HostPartEnd(rest);
    const HostPort to =
        SplitHostPart(rest.substr(kHostStart.size(), end - kHostStart.size()), SchemePort(scheme));
    target.same_server = EqualsNoCase(scheme, origin.scheme) && EqualsNoCase(to.host, from.host) &&
                         to.port == from.port;
    target.path = rest.substr(end);
    if (!target.path.View().starts_with('/')) target.path = "/" + target.path;
    target.url = QxStr(scheme) + QxStr(rest);
    return target;
  }
  // A path on the same server: from its root, or beside the path that was asked for.
  if (rest.starts_with('/')) {
    target.path = rest;
  } else {
    const std::string_view asked = origin.path.substr(0, FindChar(origin.path, '?'));
    const std::size_t last = FindLastChar(asked, '/');
    target.path =
        QxStr(last == kNotFound ? std::string_view("/") : asked.substr(0, last + 1)) + QxStr(rest);
  }
  target.same_server = true;
  target.url = QxStr(origin.scheme) + "//" + QxStr(origin.server) + target.path;
  return target;
}
