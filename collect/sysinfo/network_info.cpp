#include "collect/sysinfo/network_info.h"

#include "cross/util/base/win32.h"

#include <winsock2.h>

#include <cstring>

#include "collect/machine/client_base.h"
#include "cross/util/config/user_identity.h"
#include "cross/util/diagnostics/errors.h"

namespace {

constexpr std::size_t kMaxHostName = MAX_PATH + 1;

void RaiseWinSockError() { QxRaiseError(static_cast<DWORD>(WSAGetLastError())); }

std::optional<QxStr> GetFirstAddress(const char* host) {
  const hostent* answer = gethostbyname(host);
  if (!answer || !answer->h_addr_list || !answer->h_addr_list[0]) return std::nullopt;
  in_addr address;
  std::memcpy(&address, answer->h_addr_list[0], sizeof address);
  return QxStr(inet_ntoa(address));
}

}  // namespace

QxWinSockSession::QxWinSockSession(WORD version) {
  WSADATA data = {};
  const int status = WSAStartup(version, &data);
  started_ = status == 0;
  if (!started_) QxRaiseError(static_cast<DWORD>(status));
}

QxWinSockSession::~QxWinSockSession() {
  if (started_) WSACleanup();
}

QxClientNames QxGetAgentClientNames() {
  QxClientBase client;
  client.Refresh();
  return {client.GetDnsName(), client.GetComputerName()};
}

bool QxSysNetworkInfo::Collect() {
  const ErrorMark mark;
  {
    const QxWinSockSession winsock;
    char host[kMaxHostName] = {};
    if (!winsock) {
      // Reported by the session.
    } else if (gethostname(host, sizeof host) != 0) {
      RaiseWinSockError();
    } else if (std::optional<QxStr> address = GetFirstAddress(host)) {
      address_ = *address;
    }
    const QxClientNames names = names_ ? names_() : QxClientNames();
    host_name_ = names.dns_name;
    computer_name_ = names.computer_name;
  }
  domain_ = QwGetUserDomain();
  QxSysInfo::Collect();
  return !mark.HasNewErrors();
}

void QxSysNetworkInfo::PublishValues() {
  ClearValues();
  AddValue("HostName", host_name_);
  AddValue("Domain", domain_);
  AddValue("TCPIPAddress", address_);
  AddValue("ComputerName", computer_name_);
  QxSysInfo::PublishValues();
}

bool QxSysNetworkInfo::Load(const QxStr& name, const QxKVListMap& sections) {
  const QxSectionReader reader(*this, FindSection(name, sections));
  if (!reader.Require("HostName", host_name_) || !reader.Require("Domain", domain_) ||
      !reader.Require("TCPIPAddress", address_) ||
      !reader.Require("ComputerName", computer_name_)) {
    return false;
  }
  PublishValues();
  return true;
}
