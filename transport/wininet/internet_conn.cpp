#include "transport/wininet/internet_conn.h"

#include <cstdio>
#include <mutex>

#include "cross/util/net/host_names.h"
#include "transport/wininet/wininet_library.h"

namespace {

constexpr char kAgentName[] = "Brenlo";
constexpr char kAgentProxyFormat[] = "http=http://%s:%d";

}  // namespace

std::optional<IEConnectionSettings> QxGetIEConnectionSettings() {
  const WinInetSessionCalls& calls = QxWinInetSessionCalls();
  if (!calls.InternetQueryOptionA) return std::nullopt;
  INTERNET_PER_CONN_OPTIONA options[5] = {};
  options[0].dwOption = INTERNET_PER_CONN_AUTOCONFIG_URL;
  options[1].dwOption = INTERNET_PER_CONN_AUTODISCOVERY_FLAGS;
  options[2].dwOption = INTERNET_PER_CONN_FLAGS;
  options[3].dwOption = INTERNET_PER_CONN_PROXY_BYPASS;
  options[4].dwOption = INTERNET_PER_CONN_PROXY_SERVER;
  INTERNET_PER_CONN_OPTION_LISTA list{};
  list.dwSize = sizeof list;
  list.pszConnection = nullptr;
  list.dwOptionCount = std::size(options);
  list.pOptions = options;
  DWORD size = sizeof list;
  if (!calls.InternetQueryOptionA(nullptr, INTERNET_OPTION_PER_CONNECTION_OPTION, &list, &size)) {
    return std::nullopt;
  }
  IEConnectionSettings settings;
  QxTakeWinInetText(options[0].Value.pszValue);
  settings.manual_proxy = options[2].Value.dwValue & PROXY_TYPE_PROXY;
  settings.auto_config_url = options[2].Value.dwValue & PROXY_TYPE_AUTO_PROXY_URL;
  settings.bypass_list = QxTakeWinInetText(options[3].Value.pszValue);
  settings.proxy_server = QxTakeWinInetText(options[4].Value.pszValue);
  return settings;
}

SessionChoice QxChooseSession(const agent_sources::AgentProxy& agent,
                              const std::optional<IEConnectionSettings>& browser, bool connected) {
  const IEConnectionSettings none;
  const IEConnectionSettings& settings = browser ? *browser : none;
  if (agent.use_for_wininet) {
    if (agent.protocol == ProxyProtocol::kHttp) {
      return {INTERNET_OPEN_TYPE_PROXY,
              QxStr::Format(kAgentProxyFormat, agent.server.c_str(), agent.port),
              {}};
    }
    // The agent's other proxies are not WinInet's to use.
    return {settings.auto_config_url ? DWORD{INTERNET_OPEN_TYPE_PRECONFIG}
                                     : DWORD{INTERNET_OPEN_TYPE_DIRECT},
            {},
            {}};
  }
  if (settings.auto_config_url) return {INTERNET_OPEN_TYPE_PRECONFIG, {}, {}};
  if (settings.manual_proxy && !settings.proxy_server.IsEmpty()) {
    return {INTERNET_OPEN_TYPE_PROXY, settings.proxy_server, settings.bypass_list};
  }
  return {
      connected ? DWORD{INTERNET_OPEN_TYPE_PRECONFIG} : DWORD{INTERNET_OPEN_TYPE_DIRECT}, {}, {}};
}

QxInternetConn::QxInternetConn(const QxStr& scheme, INTERNET_PORT default_port)
    : scheme_(scheme),
      service_(EqualsNoCase(scheme, "http:") || EqualsNoCase(scheme, "https:")
                   ? INTERNET_SERVICE_HTTP
                   : INTERNET_SERVICE_FTP),
      default_port_(default_port) {
  if (!QxInitWinInet()) return;
  const WinInetSessionCalls& calls = QxWinInetSessionCalls();
  DWORD flags = 0;
  const bool connected =
      (calls.InternetGetConnectedState && calls.InternetGetConnectedState(&flags, 0)) ||
      (flags & INTERNET_CONNECTION_CONFIGURED);
  const std::optional<IEConnectionSettings> browser = QxGetIEConnectionSettings();
  const SessionChoice choice = QxChooseSession(agent_sources::LoadAgentProxy(), browser, connected);
  Open(choice.access, choice.proxy, choice.bypass);
}

QxInternetConn::~QxInternetConn() {
  if (!QxWinInetSessionCalls().InternetCloseHandle) return;
  const std::scoped_lock guard(lock_);
  CloseAll();
}

void QxInternetConn::Open(DWORD access, const QxStr& proxy, const QxStr& bypass) {
  const WinInetSessionCalls& calls = QxWinInetSessionCalls();
  session_ = nullptr;
  if (calls.InternetOpenA &&
      (access == INTERNET_OPEN_TYPE_PRECONFIG || access == INTERNET_OPEN_TYPE_DIRECT ||
       access == INTERNET_OPEN_TYPE_PROXY)) {
    const bool direct = access == INTERNET_OPEN_TYPE_DIRECT;
    session_ =
        calls.InternetOpenA(kAgentName, access, direct || proxy.IsEmpty() ? nullptr : proxy.c_str(),
                            direct || bypass.IsEmpty() ? nullptr : bypass.c_str(), 0);
  }
  last_error_ = session_ ? ERROR_SUCCESS : ::GetLastError();
}

void QxInternetConn::CloseAll() {
  const WinInetSessionCalls& calls = QxWinInetSessionCalls();
  for (auto& [server, entries] : cache_) {
    for (const Entry& entry : entries) calls.InternetCloseHandle(entry.handle);
  }
  cache_.clear();
  if (session_) calls.InternetCloseHandle(session_);
  session_ = nullptr;
}

HINTERNET QxInternetConn::AcquireHandle(const QxStr& server, const QxStr& user,
                                        const QxStr& password) {
  const std::scoped_lock guard(lock_);
  if (const auto found = cache_.find(server); found != cache_.end()) {
    for (Entry& entry : found->second) {
      if (entry.owner == GetCurrentThreadId() && entry.uses == 0) {
        entry.uses = 1;
        return entry.handle;
      }
    }
  }
  return GetHandle(server, user, password);
}

HINTERNET QxInternetConn::GetHandle(const QxStr& server, const QxStr& user, const QxStr& password) {
  const std::scoped_lock guard(lock_);
  std::list<Entry>& entries = cache_[server];
  const std::optional<QxAccount> stored = agent_sources::FindAccount(scheme_ + "\\\\" + server);
  const LocationHost host = QwGetLocationHost(server);
  const INTERNET_PORT port = host.port ? static_cast<INTERNET_PORT>(host.port) : default_port_;
  const auto pick = [](const QxStr& given, const QxStr* kept) -> const char* {
    if (!given.IsEmpty()) return given.c_str();
    return kept && !kept->IsEmpty() ? kept->c_str() : nullptr;
  };
  const char* user_name = pick(user, stored ? &stored->user : nullptr);
  const char* secret = pick(password, stored ? &stored->password : nullptr);
  const WinInetSessionCalls& calls = QxWinInetSessionCalls();
  HINTERNET handle =
      calls.InternetConnectA && session_
          ? calls.InternetConnectA(session_, host.host.c_str(), port, user_name, secret, service_,
                                   service_ == INTERNET_SERVICE_FTP ? INTERNET_FLAG_PASSIVE : 0, 0)
          : nullptr;
  if (!handle) {
    std::fputs("INet GetHandle failed.\n", stdout);
    return nullptr;
  }
  entries.push_back({handle, 1, GetCurrentThreadId()});
  return handle;
}

void QxInternetConn::ReleaseHandle(HINTERNET handle, bool close) {
  const std::scoped_lock guard(lock_);
  for (auto& [server, entries] : cache_) {
    for (auto entry = entries.begin(); entry != entries.end(); ++entry) {
      if (entry->handle != handle) continue;
      if (entry->uses) --entry->uses;
      if (close && entry->uses == 0) {
        QxWinInetSessionCalls().InternetCloseHandle(handle);
        entries.erase(entry);
      }
      return;
    }
  }
}

bool QxInternetConn::Reopen(DWORD access, const QxStr& proxy, const QxStr& bypass) {
  const std::scoped_lock guard(lock_);
  if (QxWinInetSessionCalls().InternetCloseHandle) CloseAll();
  Open(access, proxy, bypass);
  return session_ != nullptr;
}
