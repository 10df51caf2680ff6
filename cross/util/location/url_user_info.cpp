#include "cross/util/location/url_user_info.h"

#include "cross/util/paths/path.h"
#include "cross/util/text/multibyte.h"

QxStr QwWithoutUrlUserInfo(std::string_view location) {
  const LocationParts parts = QwSplitLocation(location);
  // Only a protocol makes the source a URL's host part, which follows the protocol and its "//".
  if (parts.protocol.IsEmpty() || !QwIsUncPath(parts.source)) return QxStr(location);
  const std::size_t host_part = parts.protocol.GetLength() + 2;
  const std::size_t at = FindLastChar(parts.source.View().substr(2), '@');
  if (at == kNotFound) return QxStr(location);
  return QxStr(location.substr(0, host_part)) + QxStr(location.substr(host_part + at + 1));
}
