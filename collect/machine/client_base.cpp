#include "collect/machine/client_base.h"

#include "cross/util/config/context.h"
#include "cross/util/config/user_identity.h"
#include "cross/util/folders/machine_id.h"
#include "cross/util/folders/product_dirs.h"
#include "cross/util/image/version_info.h"
#include "cross/util/text/multibyte.h"

namespace {

constexpr char kUsersSection[] = "users";
constexpr char kInfoSection[] = "info";
constexpr char kExtensionSection[] = "extension";
constexpr char kServerContextKey[] = "QorServer";
constexpr char kServerNotSet[] = "not set";

// The room of a buffer of `size` with its terminator.
QxStr CutToBuffer(std::string_view text, std::size_t size) {
  return size == 0 ? QxStr() : QxStr(CutToLength(text, size - 1));
}

QxStr ReadComputerName() {
  char name[MAX_PATH] = {};
  DWORD size = sizeof name;
  return GetComputerNameA(name, &size) ? QxStr(name, size) : QxStr();
}

QxStr ReadProgramVersion() {
  const QxVersionInfo program(nullptr);
  const std::optional<QxFixedVersion> version = program.GetFixedVersion();
  return version ? QxFormatClientVersion(version->most_significant, version->least_significant)
                 : QxStr();
}

}  // namespace

QxStr QxFormatClientVersion(DWORD most_significant, DWORD least_significant) {
  return QxStr::Format("%d.%d.%d.%d", HIWORD(most_significant), LOWORD(most_significant),
                       HIWORD(least_significant), LOWORD(least_significant));
}

std::optional<QxStr> QxCompBase::GetPath(std::string_view directory_name,
                                         std::string_view file_name, std::size_t size) const {
  QxStr directory;
  if (!QwGetDir(directory_name, directory, /*create=*/true, size)) return std::nullopt;
  return CutToBuffer(directory + QxStr(file_name), size);
}

QxClientBase::QxClientBase(QxStr agent_name) : agent_name_(std::move(agent_name)) { Refresh(); }

bool QxClientBase::Refresh() {
  sections_.clear();
  // The client model has no source for the address and the DNS name: they stay empty.
  ip_address_.Empty();
  dns_name_.Empty();
  computer_name_ = ReadComputerName();
  domain_ = QwGetUserDomain();
  machine_id_ = ZkcGetMacId();
  current_user_ = ZkcGetUserName();
  agent_server_ = CutToBuffer(ZkcGetContextValue(kServerContextKey), MAX_PATH);
  web_id_ = GetWebId();
  version_ = ReadProgramVersion();
  return true;
}

QxStr QxClientBase::GetName(DWORD kind) const {
  switch (kind) {
    case kClientIpAddress: return GetIpAddress();
    case kClientDnsName: return GetDnsName();
    case kClientMacId: return GetMacId();
    default: return GetComputerName();
  }
}

std::optional<QxStr> QxClientBase::GetUserValue(std::string_view user_name,
                                                std::size_t size) const {
  const std::optional<QxStr> value = sections_.GetValue(kUsersSection, user_name);
  return value ? std::optional(CutToBuffer(*value, size)) : std::nullopt;
}

void QxClientBase::FillCurrentUser() {
  if (current_user_.IsEmpty()) current_user_ = ZkcGetUserName();
}

std::optional<QxStr> QxClientBase::GetCurrentUserValue(std::size_t size) {
  FillCurrentUser();
  return GetUserValue(current_user_, size);
}

QxStr QxClientBase::GetWebId(std::size_t size) {
  FillCurrentUser();
  return CutToBuffer(machine_id_ + current_user_, size);
}

bool QxClientBase::SetUser(const QxStr& user_name) {
  current_user_ = user_name;
  return true;
}

bool QxClientBase::GetClientInfo(QxKVListMap& info) {
  QxKVList list;
  list.AddValue("nbt", computer_name_);
  list.AddValue("domain", domain_);
  list.AddValue("ip", GetIpAddress());
  list.AddValue("dns", GetDnsName());
  list.AddValue("macid", machine_id_);

  QxStr server = GetUserValue(current_user_).value_or("");
  if (server.IsEmpty()) server = agent_server_.IsEmpty() ? QxStr(kServerNotSet) : agent_server_;
  list.AddValue("qorserver", server);
  list.AddValue("currentuser", current_user_);
  list.AddValue("webid", web_id_);
  list.AddValue("Version", version_);

  info.emplace(kInfoSection, std::move(list));
  for (const auto& [name, section] : sections_) info.emplace(name, section);
  if (!extension_values_.empty()) info.emplace(kExtensionSection, extension_values_);
  return true;
}
