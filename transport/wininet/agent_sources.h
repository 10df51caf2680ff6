// Where the HTTP transport learns the agent's proxy record, its stored accounts and secrets, and
// whether the machine is online. Each source is one call, so that a test can put its own in place.
#pragma once

#include "cross/util/base/win32.h"

#include <functional>
#include <optional>
#include <string_view>

#include "cross/util/text/qx_str.h"
#include "transport/credentials/account_store.h"
#include "transport/proxy/proxy_settings.h"

namespace agent_sources {

// The parts of the agent's proxy record that the Internet session uses.
struct AgentProxy {
  ProxyProtocol protocol = ProxyProtocol::kNone;
  QxStr server;
  WORD port = kDefaultProxyPort;
  bool use_for_wininet = false;
};

struct Sources {
  std::function<AgentProxy()> load_proxy;
  // By URL, or by account key such as "http:\\host:8080".
  std::function<std::optional<QxAccount>(std::string_view url)> find_account;
  std::function<std::optional<QxStr>(const QxStr& stored)> decode_secret;
  // A connected LAN card or dial-up connection, or the agent's setting that says so.
  std::function<bool()> is_network_connected;
};

// The sources in force; a test swaps its own in and restores these afterwards.
Sources& GetSources();

inline AgentProxy LoadAgentProxy() { return GetSources().load_proxy(); }
inline std::optional<QxAccount> FindAccount(std::string_view url) {
  return GetSources().find_account(url);
}
inline std::optional<QxStr> DecodeStoredSecret(const QxStr& stored) {
  return GetSources().decode_secret(stored);
}
inline bool IsNetworkConnected() { return GetSources().is_network_connected(); }

}  // namespace agent_sources
