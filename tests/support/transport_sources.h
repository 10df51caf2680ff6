// Stands in for the agent's proxy record, its stored accounts and secrets, and the machine's
// network state while it lives: at first no proxy, no accounts and online.
#pragma once

#include <map>

#include "transport/wininet/agent_sources.h"

class TestTransportSources {
 public:
  TestTransportSources() : saved_(agent_sources::GetSources()) {
    agent_sources::Sources& sources = agent_sources::GetSources();
    sources.load_proxy = [this] { return proxy_; };
    sources.find_account = [this](std::string_view url) -> std::optional<QxAccount> {
      const auto found = accounts_.find(QxAccountKeyFromUrl(url));
      if (found == accounts_.end()) return std::nullopt;
      return found->second;
    };
    sources.decode_secret = [this](const QxStr& stored) -> std::optional<QxStr> {
      const auto found = secrets_.find(stored);
      if (found == secrets_.end()) return std::nullopt;
      return found->second;
    };
    sources.is_network_connected = [this] { return online_; };
  }
  TestTransportSources(const TestTransportSources&) = delete;
  ~TestTransportSources() { agent_sources::GetSources() = saved_; }

  // Under an account key such as "http:\\127.0.0.1:8080".
  void AddAccount(const QxStr& key, const QxStr& user, const QxStr& password) {
    accounts_[key] = {user, password};
  }
  void SetProxy(const agent_sources::AgentProxy& proxy) { proxy_ = proxy; }
  void AddSecret(const QxStr& stored, const QxStr& plain) { secrets_[stored] = plain; }
  void SetOnline(bool online) { online_ = online; }

 private:
  agent_sources::Sources saved_;
  agent_sources::AgentProxy proxy_;
  std::map<QxStr, QxAccount, iTCHAR_less> accounts_;
  std::map<QxStr, QxStr, iTCHAR_less> secrets_;
  bool online_ = true;
};
