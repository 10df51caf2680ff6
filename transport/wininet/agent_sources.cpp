#include "transport/wininet/agent_sources.h"

#include "transport/wininet/wininet_library.h"

namespace agent_sources {
namespace {

AgentProxy ReadProxyRecord() {
  QxProxySettings settings;
  settings.Load();
  return {settings.GetProtocol(), settings.GetServer(), settings.GetPort(),
          settings.GetUseForWinInet()};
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
      [](std::string_view url) { return QxAuthenticationMgr().GetCredentials(url); },
      // Only the proxy's secrets are stored as text, and none of them may fail a transfer.
      [](const QxStr& stored) -> std::optional<QxStr> { return QwDecodeProxySecret(stored); },
      AskWinInetWhetherOnline,
  };
  return sources;
}

}  // namespace agent_sources
