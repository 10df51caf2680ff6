// The machine's names on the network: host, domain, address and computer name.
#pragma once

#include <functional>

#include "collect/sysinfo/sys_info.h"

// WinSock started for one caller's calls. Only a start that succeeded is cleaned up, so that a
// failed start never takes WinSock from under the host. A failed start is recorded.
class QxWinSockSession {
 public:
  static constexpr WORD kVersion = MAKEWORD(1, 1);

  explicit QxWinSockSession(WORD version = kVersion);
  QxWinSockSession(const QxWinSockSession&) = delete;
  QxWinSockSession& operator=(const QxWinSockSession&) = delete;
  ~QxWinSockSession();

  explicit operator bool() const { return started_; }

 private:
  bool started_ = false;
};

// The names that the client model knows of this machine.
struct QxClientNames {
  QxStr dns_name;
  QxStr computer_name;
};

// The agent's view of this machine: the computer's NetBIOS name, and a DNS name that the client
// model leaves empty.
QxClientNames QxGetAgentClientNames();

class QxSysNetworkInfo : public QxSysInfo {
 public:
  using NameSource = std::function<QxClientNames()>;

  explicit QxSysNetworkInfo(NameSource names = QxGetAgentClientNames)
      : QxSysInfo("Network", kSysInfoNetwork), names_(std::move(names)) {}

  // False when WinSock reported an error on the way.
  bool Collect() override;
  void PublishValues() override;
  bool Load(const QxStr& name, const QxKVListMap& sections) override;

 private:
  NameSource names_;
  QxStr host_name_;
  QxStr domain_;
  QxStr address_;
  QxStr computer_name_;
};
