// A WinInet session with the proxy choice of the agent's or the browser's settings, and the
// connections to each server that it keeps for the thread that opened them.
#pragma once

#include "cross/util/base/win32.h"

#include <wininet.h>

#include <list>
#include <map>
#include <optional>

#include "cross/util/base/critical_section.h"
#include "cross/util/text/qx_str.h"
#include "transport/wininet/agent_sources.h"

// What the browser's settings say about the default connection.
struct IEConnectionSettings {
  bool manual_proxy = false;
  bool auto_config_url = false;
  QxStr proxy_server;
  QxStr bypass_list;
};

// None when they can't be read.
std::optional<IEConnectionSettings> QxGetIEConnectionSettings();

struct SessionChoice {
  DWORD access = INTERNET_OPEN_TYPE_PRECONFIG;
  QxStr proxy;
  QxStr bypass;
};

// The agent's HTTP proxy, where it is meant for WinInet, else the browser's settings decide.
SessionChoice QxChooseSession(const agent_sources::AgentProxy& agent,
                              const std::optional<IEConnectionSettings>& browser, bool connected);

class QxInternetConn {
 public:
  // The scheme is "http:", "https:" or "ftp:"; a port of 0 is the service's default.
  QxInternetConn(const QxStr& scheme, INTERNET_PORT default_port);
  QxInternetConn(const QxInternetConn&) = delete;
  QxInternetConn& operator=(const QxInternetConn&) = delete;
  virtual ~QxInternetConn();

  HINTERNET GetSession() const { return session_; }
  // Why the session could not be opened.
  DWORD GetLastError() const { return last_error_; }

  // An idle connection that this thread opened to the server before, else a new one. The server
  // is a host with an optional ":port"; empty credentials give way to the stored account's.
  HINTERNET AcquireHandle(const QxStr& server, const QxStr& user, const QxStr& password);
  HINTERNET GetHandle(const QxStr& server, const QxStr& user, const QxStr& password);
  // Lends a handle back; with `close`, closes it once no one holds it.
  void ReleaseHandle(HINTERNET handle, bool close);
  // Replaces the session and drops the connections of the old one. Access is
  // INTERNET_OPEN_TYPE_PRECONFIG, _DIRECT or _PROXY.
  bool Reopen(DWORD access, const QxStr& proxy, const QxStr& bypass);

 private:
  struct Entry {
    HINTERNET handle;
    DWORD uses;
    DWORD owner;
  };

  void Open(DWORD access, const QxStr& proxy, const QxStr& bypass);
  void CloseAll();

  QxStr scheme_;
  DWORD service_;
  HINTERNET session_ = nullptr;
  DWORD last_error_ = ERROR_SUCCESS;
  INTERNET_PORT default_port_;
  std::map<QxStr, std::list<Entry>, iTCHAR_less> cache_;
  CriticalSection lock_;
};
