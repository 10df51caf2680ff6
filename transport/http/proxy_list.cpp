#include "transport/http/proxy_list.h"

#include "cross/util/base/win32.h"

#include <wininet.h>

#include <array>

#include "transport/http/http_calls.h"
#include "transport/wininet/wininet_library.h"

namespace {

constexpr std::size_t kProxyInfoSize = 4096;
constexpr std::string_view kSchemes[] = {"http:", "https:", "ftp:", "socks:"};
constexpr std::size_t kMinimumHostLength = 2;

}  // namespace

std::optional<QxStr> QxCleanProxyList(std::string_view list) {
  QxStr work(list);
  work.Replace('\\', '/');
  const std::string_view text = work.View();
  QxStr cleaned;
  std::size_t at = 0;
  while (at < text.size()) {
    for (const std::string_view scheme : kSchemes) {
      if (QwStrStartsWith(text.substr(at), scheme, Case::kIgnore) &&
          text.substr(at + scheme.size()).starts_with("//")) {
        cleaned += text.substr(at, scheme.size() + 2);
        at += scheme.size();
        while (at < text.size() && text[at] == '/') ++at;
        break;
      }
    }
    const std::size_t end = std::min(text.find_first_of(";?/", at), text.size());
    if (end - at >= kMinimumHostLength) cleaned += text.substr(at, end - at);
    // The rest of the entry is a path or a query.
    at = std::min(text.find(';', at), text.size());
    // Only a separator of the list's own is kept, so that a list with nothing to drop is left as
    // it is, with or without a ";" at its end.
    if (at == text.size()) break;
    ++at;
    if (cleaned.IsEmpty() || cleaned[cleaned.GetLength() - 1] != ';') cleaned += ';';
  }
  if (EqualsNoCase(cleaned, list)) return std::nullopt;
  return cleaned;
}

std::optional<IEProxyServer> QxGetIEProxyServer() {
  const HttpCalls& calls = QxHttpCalls();
  if (!calls.InternetQueryOptionA) return std::nullopt;
  INTERNET_PER_CONN_OPTIONA options[2] = {};
  options[0].dwOption = INTERNET_PER_CONN_PROXY_BYPASS;
  options[1].dwOption = INTERNET_PER_CONN_PROXY_SERVER;
  INTERNET_PER_CONN_OPTION_LISTA list{};
  list.dwSize = sizeof list;
  list.dwOptionCount = std::size(options);
  list.pOptions = options;
  DWORD size = sizeof list;
  if (!calls.InternetQueryOptionA(nullptr, INTERNET_OPTION_PER_CONNECTION_OPTION, &list, &size)) {
    return std::nullopt;
  }
  IEProxyServer result;
  result.bypass = QxTakeWinInetText(options[0].Value.pszValue);
  result.server = QxTakeWinInetText(options[1].Value.pszValue);
  alignas(INTERNET_PROXY_INFO) std::array<char, kProxyInfoSize> buffer{};
  size = buffer.size();
  if (!calls.InternetQueryOptionA(nullptr, INTERNET_OPTION_PROXY, buffer.data(), &size)) {
    return std::nullopt;
  }
  const auto* info = reinterpret_cast<const INTERNET_PROXY_INFO*>(buffer.data());
  if (info->dwAccessType != INTERNET_OPEN_TYPE_PRECONFIG &&
      info->dwAccessType != INTERNET_OPEN_TYPE_PROXY) {
    return std::nullopt;
  }
  const std::optional<QxStr> cleaned = QxCleanProxyList(result.bypass);
  if (cleaned) result.bypass = *cleaned;
  if (result.server.IsEmpty() && !cleaned) return std::nullopt;
  return result;
}
