#include "transport/wininet/agent_sources.h"

#include "transport/credentials/stored_secret.h"
#include "transport/wininet/wininet_library.h"

namespace agent_sources {
namespace {

AgentProxy ReadProxyRecord() {
  QxProxySettings settings;
  settings.Load();
  return {settings.GetProtocol(), settings.GetServer(), settings.GetPort(),
          settings.GetUseForWinInet()};
}

std::optional<QxStr> Decode(const QxStr& stored) {
  QxStr plain;
  if (!QwDecodeStoredSecret(stored, plain, /*force=*/true)) return std::nullopt;
  return plain;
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
      Decode,
      AskWinInetWhetherOnline,
  };
  return sources;
}

}  // namespace agent_sources
