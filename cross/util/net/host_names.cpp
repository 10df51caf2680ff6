#include "cross/util/net/host_names.h"

#include "cross/util/base/win32.h"

#include <winsock2.h>

#include <cstdlib>
#include <cstring>

#include "cross/util/diagnostics/errors.h"
#include "cross/util/folders/dir_macros.h"
#include "cross/util/location/url_user_info.h"
#include "cross/util/paths/path.h"
#include "cross/util/text/string_util.h"

namespace {

std::optional<QxStr> GetLocalHostName() {
  char name[kMaxHostText] = {};
  if (gethostname(name, sizeof name) != 0) return std::nullopt;
  return QxStr(name);
}

// Every address of 127.0.0.0/8 is this machine's own, whatever its cards and names.
constexpr unsigned long kLoopbackNetwork = 127;
constexpr int kNetworkShift = 24;
constexpr char kLoopbackName[] = "localhost";

bool IsLoopback(const QxStr& host) {
  if (EqualsNoCase(host, kLoopbackName)) return true;
  const unsigned long address = inet_addr(host.c_str());
  return address != INADDR_NONE && ntohl(address) >> kNetworkShift == kLoopbackNetwork;
}

}  // namespace

bool QwGetHostAddresses(const QxStr& host, QxStr& addresses, std::size_t size) {
  const hostent* answer = gethostbyname(host.c_str());
  if (!answer) return true;
  addresses.Empty();
  for (char** address = answer->h_addr_list; address && *address; ++address) {
    in_addr ipv4;
    std::memcpy(&ipv4, *address, sizeof ipv4);
    const QxStr next = (addresses.IsEmpty() ? "" : ";") + QxStr(inet_ntoa(ipv4));
    if (addresses.GetLength() + next.GetLength() >= size) break;
    addresses += next;
  }
  return true;
}

bool QwGetLocalHostAddresses(QxStr& addresses, std::size_t size) {
  const ErrorMark mark;
  const std::optional<QxStr> name = GetLocalHostName();
  QwGetHostAddresses(name.value_or(QxStr()), addresses, size);
  return !mark.HasNewErrors();
}

bool QwGetLocalHostFqdn(QxStr& name, std::size_t size) {
  const std::optional<QxStr> host = GetLocalHostName();
  if (!host) {
    QxRaiseError(static_cast<DWORD>(WSAGetLastError()));
    return false;
  }
  const hostent* answer = gethostbyname(host->c_str());
  if (!answer) return true;
  const std::string_view official = answer->h_name ? answer->h_name : "";
  if (official.size() + 1 > size) {
    QxRaiseError(kErrBufferTooSmall);
    return false;
  }
  name = official;
  return true;
}

LocationHost QwGetLocationHost(std::string_view location) {
  QxStr source = QwSplitLocation(QwWithoutUrlUserInfo(location)).source;
  if (source.IsEmpty()) source = CutToLength(location, kMaxHostText);
  source.TrimLeft('\\');
  LocationHost result;
  const std::size_t colon = source.Find(':');
  if (colon == kNotFound) {
    result.host = source;
  } else {
    result.host = source.Slice(0, colon);
    result.port = std::atoi(source.c_str() + colon + 1);
  }
  return result;
}

bool QwIsLocalHost(std::string_view location) {
  const QxStr host = QwGetLocationHost(location).host;
  if (IsLoopback(host) || host.CompareNoCase(QwGetMachineName()) == 0) return true;
  QxStr name;
  {
    const ErrorMark mark;
    if (QwGetLocalHostFqdn(name) && !name.IsEmpty() && host.CompareNoCase(name) == 0) return true;
    // Failing to learn the full name only skips that comparison.
    mark.DiscardNewErrors();
  }
  QxStr addresses;
  if (!QwGetLocalHostAddresses(addresses)) return false;
  for (const std::string_view address : SplitText(addresses, ';')) {
    if (!address.empty() && EqualsNoCase(host, address)) return true;
  }
  return false;
}

bool QwIsLocalUrl(std::string_view location) {
  return QwIsUrl(location, /*no_file=*/false) && QwIsLocalHost(location);
}
