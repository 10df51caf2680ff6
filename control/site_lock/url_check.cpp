#include "control/site_lock/url_check.h"

#include "cross/util/base/win32.h"

#include "cross/util/text/string_util.h"
#include "cross/util/text/wildcard.h"

namespace {

constexpr std::size_t kMaxUrlPart = 1024;
constexpr std::size_t kMaxScheme = MAX_PATH;
constexpr std::size_t kZoneBytes = 4;
constexpr std::uint8_t kFirstInvalidZone = 128;
constexpr std::uint8_t kLocalMachineZone = 0;

}  // namespace

std::optional<SplitUrl> ZkcSplitUrl(std::string_view url) {
  url = CutToLength(url, kMaxUrlPart - 1);
  const std::size_t colon = FindChar(url, ':');
  if (colon == kNotFound) return std::nullopt;
  SplitUrl split{QxStr(url.substr(0, colon)), {}};
  QxStr host(url.substr(std::min(url.size(), colon + 3)));
  host.Replace('\\', '/');
  std::string_view rest = host.View().substr(0, host.Find('/'));
  if (const std::size_t at = FindLastChar(rest, '@'); at != kNotFound) rest.remove_prefix(at + 1);
  if (const std::size_t port = FindLastChar(rest, ':'); port != kNotFound) {
    rest = rest.substr(0, port);
  }
  split.host = QxStr(rest);
  return split;
}

bool ZkcMatchUrl(std::string_view url, std::string_view pattern) {
  const std::optional<SplitUrl> page = ZkcSplitUrl(url);
  const std::optional<SplitUrl> wanted = ZkcSplitUrl(pattern);
  return page && wanted && QxWildcardMatch(page->scheme, wanted->scheme, Case::kIgnore) &&
         QxWildcardMatch(page->host, wanted->host, Case::kIgnore);
}

bool ZkcIsUrlInList(std::string_view url, std::string_view list) {
  if (url.empty() || list.empty()) return false;
  for (const std::string_view item : SplitText(list, ';')) {
    for (const std::string_view line : SplitText(item, '\n')) {
      if (!line.empty() && EqualsNoCase(line, url)) return true;
    }
  }
  return false;
}

std::optional<HostPage> ZkcParseSecurityId(ByteView identity, std::size_t url_limit) {
  if (identity.size() <= kZoneBytes + 1) return std::nullopt;
  std::size_t text_end = identity.size() - kZoneBytes;
  std::uint8_t zone = identity[text_end];
  // A zone of 128 or more is none: the byte before it is taken instead, and ends the text.
  if (zone >= kFirstInvalidZone) {
    zone = identity[--text_end];
    if (zone >= kFirstInvalidZone) return std::nullopt;
  }
  const std::string_view text = AsText(identity.first(text_end));
  const std::size_t colon = FindChar(text, ':');
  const std::string_view scheme = text.substr(0, std::min(colon, kMaxScheme - 1));
  const std::string_view host = colon == kNotFound ? std::string_view() : text.substr(colon + 1);
  HostPage page{{}, !EqualsNoCase(scheme, "file") || zone == kLocalMachineZone};
  if (scheme.size() + host.size() + 1 < url_limit) {
    page.url = QxStr::Format("%.*s://%.*s", static_cast<int>(scheme.size()), scheme.data(),
                             static_cast<int>(host.size()), host.data());
  }
  return page;
}
