// Small private forms of the agent's proxy record, its stored accounts and secrets, and the
// machine's network state, until the shared ones are in place. Tests may replace each source.
#pragma once

#include "cross/util/system/win32.h"

#include <functional>
#include <optional>
#include <string_view>

#include "cross/util/text/qx_str.h"

namespace transport_pending {

inline constexpr DWORD kProxyProtocolHttp = 3;
inline constexpr WORD kDefaultProxyPort = 1080;

// The parts of the agent's proxy record that the Internet session uses.
struct AgentProxy {
  DWORD protocol = 0;
  QxStr server;
  WORD port = kDefaultProxyPort;
  bool use_for_wininet = false;
};

struct StoredAccount {
  QxStr user;
  QxStr password;
};

struct Sources {
  // TODO: switch to QxProxySettings::Load.
  std::function<AgentProxy()> load_proxy;
  // By account key, such as "http:\\host:8080".
  // TODO: switch to QxAuthenticationMgr::GetCredentials.
  std::function<std::optional<StoredAccount>(std::string_view key)> find_account;
  // TODO: switch to QwDecodeStoredSecret.
  std::function<std::optional<QxStr>(const QxStr& stored)> decode_secret;
  // TODO: switch to QxIsNetworkConnected.
  std::function<bool()> is_network_connected;
};

// The sources in force; a test swaps its own in and restores these afterwards.
Sources& GetSources();

inline AgentProxy LoadAgentProxy() { return GetSources().load_proxy(); }
inline std::optional<StoredAccount> FindAccount(std::string_view key) {
  return GetSources().find_account(key);
}
inline std::optional<QxStr> DecodeStoredSecret(const QxStr& stored) {
  return GetSources().decode_secret(stored);
}
inline bool IsNetworkConnected() { return GetSources().is_network_connected(); }

// The key under which the agent stores the account of a URL or of "scheme\\server": protocol and
// source, without trailing separators. TODO: switch to QxAccountKeyFromUrl.
QxStr AccountKeyOf(std::string_view location);

}  // namespace transport_pending
