// The client model: who this machine and its local agent are, as the control and the collectors
// see them, and the client information that the control hands to scripts.
#pragma once

#include "cross/util/base/win32.h"

#include <optional>
#include <string_view>

#include "cross/util/keyvalue/kv_list.h"
#include "cross/util/text/qx_str.h"

inline constexpr char kDefaultAgentName[] = "Qor Agent";

// What GetName answers.
enum QxClientNameKind : DWORD {
  kClientComputerName = 0,
  kClientIpAddress = 1,
  kClientDnsName = 2,
  kClientMacId = 3,
};

class QxCompBase {
 public:
  virtual ~QxCompBase() = default;

  // The file in the configured directory, which is made when missing; none when the directory
  // does not resolve. The whole is cut to `size` with its terminator.
  virtual std::optional<QxStr> GetPath(std::string_view directory_name, std::string_view file_name,
                                       std::size_t size = MAX_PATH) const;

 protected:
  QxCompBase() = default;
};

class QxClientBase : public QxCompBase {
 public:
  explicit QxClientBase(QxStr agent_name = kDefaultAgentName);

  // Takes every identity string afresh, the agent server from the context included.
  bool Refresh();

  virtual QxStr GetName(DWORD kind) const;
  virtual QxStr GetDefaultName() const { return GetName(default_name_kind_); }
  virtual void SetDefaultNameKind(DWORD kind) { default_name_kind_ = kind; }
  virtual QxStr GetComputerName() const { return computer_name_; }
  virtual QxStr GetDomain() const { return domain_; }
  virtual QxStr GetIpAddress() const { return ip_address_; }
  virtual QxStr GetMacId() const { return machine_id_; }
  virtual QxStr GetDnsName() const { return dns_name_; }
  // The value in section "users" under the user's name, cut to `size` with its terminator.
  virtual std::optional<QxStr> GetUserValue(std::string_view user_name,
                                            std::size_t size = MAX_PATH) const;
  virtual std::optional<QxStr> GetCurrentUserValue(std::size_t size = MAX_PATH);
  // The machine id followed by the current user's name.
  virtual QxStr GetWebId(std::size_t size = MAX_PATH);
  virtual bool SetUser(const QxStr& user_name);

  void SetServer(const QxStr& server) { agent_server_ = server; }
  const QxStr& GetAgentName() const { return agent_name_; }
  const QxStr& GetVersion() const { return version_; }
  const QxStr& GetCurrentUser() const { return current_user_; }

  // Adds section "info", the client's own sections and "extension"; a section that the map has
  // already stays as it is.
  bool GetClientInfo(QxKVListMap& info);

 protected:
  QxKVListMap& Sections() { return sections_; }
  QxKVList& ExtensionValues() { return extension_values_; }

 private:
  void FillCurrentUser();

  QxStr computer_name_;
  QxStr domain_;
  QxStr ip_address_;
  QxStr dns_name_;
  QxStr version_;
  QxStr current_user_;
  QxStr agent_server_;
  QxStr machine_id_;
  QxStr web_id_;
  QxKVListMap sections_;
  QxKVList extension_values_;
  DWORD default_name_kind_ = kClientComputerName;
  QxStr agent_name_;
};

// "%d.%d.%d.%d" of the high and low words of the two version words.
QxStr QxFormatClientVersion(DWORD most_significant, DWORD least_significant);
