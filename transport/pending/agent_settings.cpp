#include "transport/pending/agent_settings.h"

#include "cross/util/config/settings.h"
#include "cross/util/files/path.h"
#include "transport/wininet/wininet_library.h"

namespace transport_pending {
namespace {

constexpr char kProxySection[] = "General\\Proxy";

// The permanent record only; the temporary one and the stored password are the agent's own.
AgentProxy ReadProxyRecord() {
  AgentProxy proxy;
  QxStr text;
  if (QwGetUserSettingsString(kProxySection, "Protocol", text) == ERROR_SUCCESS &&
      (EqualsNoCase(text, "HTTP") || EqualsNoCase(text, "HTTPTUNNEL"))) {
    proxy.protocol = kProxyProtocolHttp;
  }
  if (QwGetUserSettingsString(kProxySection, "Server", text) == ERROR_SUCCESS) proxy.server = text;
  DWORD port = 0;
  if (QwGetUserSettingsDword(kProxySection, "Port", port) == ERROR_SUCCESS) {
    proxy.port = static_cast<WORD>(port);
  }
  bool use = false;
  if (QwGetUserSettingsBool(kProxySection, "UseForWinINet", use) == ERROR_SUCCESS) {
    proxy.use_for_wininet = use;
  }
  return proxy;
}

bool AskWinInetWhetherOnline() {
  const WinInetSessionCalls& calls = QxWinInetSessionCalls();
  if (!calls.InternetGetConnectedState) return true;
  DWORD flags = 0;
  return calls.InternetGetConnectedState(&flags, 0) || (flags & INTERNET_CONNECTION_CONFIGURED);
}

}  // namespace

Sources& GetSources() {
  static Sources sources{
      ReadProxyRecord,
      [](std::string_view) -> std::optional<StoredAccount> { return std::nullopt; },
      [](const QxStr&) -> std::optional<QxStr> { return std::nullopt; },
      AskWinInetWhetherOnline,
  };
  return sources;
}

QxStr AccountKeyOf(std::string_view location) {
  const LocationParts parts = QwSplitLocation(location);
  QxStr key = parts.protocol + parts.source;
  key.TrimRight('\\');
  key.TrimRight('/');
  return key.GetLength() < kPathCapacity ? key : key.Slice(0, kPathCapacity - 1);
}

}  // namespace transport_pending
