#include "transport/wininet/agent_sources.h"

#include "cross/util/net/network_state.h"

namespace agent_sources {
namespace {

AgentProxy ReadProxyRecord() {
  QxProxySettings settings;
  settings.Load();
  return {settings.GetProtocol(), settings.GetServer(), settings.GetPort(),
          settings.GetUseForWinInet()};
}

}  // namespace

Sources& GetSources() {
  static Sources sources{
      ReadProxyRecord,
      [](std::string_view url) { return QxAuthenticationMgr().GetCredentials(url); },
      // Only the proxy's secrets are stored as text, and none of them may fail a transfer.
      [](const QxStr& stored) -> std::optional<QxStr> { return QwDecodeProxySecret(stored); },
      [] { return QxIsNetworkConnected(); },
  };
  return sources;
}

}  // namespace agent_sources
