// Which page is asking, and whether a list of pages holds it. Pages are compared as
// "scheme://host": a user name, a port and a path don't count.
#pragma once

#include <optional>
#include <string_view>

#include "cross/util/base/bytes.h"
#include "cross/util/text/qx_str.h"

struct SplitUrl {
  QxStr scheme;
  QxStr host;
};

// None when the URL has no ":". The host loses what stands before an "@" and after its last ":".
std::optional<SplitUrl> ZkcSplitUrl(std::string_view url);

// Both split, and scheme and host each match their pattern's, ignoring case.
bool ZkcMatchUrl(std::string_view url, std::string_view pattern);

// A page of the local file system, which is never checked.
inline bool ZkcIsExemptUrl(std::string_view url) { return ZkcMatchUrl(url, "file://"); }

// Items of the list are parted by ";" or a line feed, and compared whole, ignoring case.
bool ZkcIsUrlInList(std::string_view url, std::string_view list);

struct HostPage {
  QxStr url;     // "scheme://host"; empty when that would be too long.
  bool allowed;  // False for a file page outside the local machine's zone.
};

// Reads the browser's security identity of a page: "scheme:host" and the zone's four bytes.
// None when it can't be read.
std::optional<HostPage> ZkcParseSecurityId(ByteView identity, std::size_t url_limit);
