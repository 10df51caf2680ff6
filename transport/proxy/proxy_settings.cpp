#include "transport/proxy/proxy_settings.h"

#include <cstdint>

#include "cross/util/config/settings.h"
#include "cross/util/diagnostics/errors.h"
#include "cross/util/text/file_time.h"
#include "cross/util/text/multibyte.h"
#include "transport/credentials/stored_secret.h"

namespace {

void ReadString(const QxStr& section, const char* name, QxStr& field) {
  QxStr text;
  if (QwGetUserSettingsString(section, name, text) == ERROR_SUCCESS) field = text;
}

void ReadDword(const QxStr& section, const char* name, DWORD& field) {
  DWORD number;
  if (QwGetUserSettingsDword(section, name, number) == ERROR_SUCCESS) field = number;
}

void ReadBool(const QxStr& section, const char* name, bool& field) {
  bool flag;
  if (QwGetUserSettingsBool(section, name, flag) == ERROR_SUCCESS) field = flag;
}

}  // namespace

ProxyProtocol ParseProxyProtocol(std::string_view name) {
  const struct {
    const char* name;
    ProxyProtocol protocol;
  } kProtocols[] = {
      {"SOCKS5", ProxyProtocol::kSocks5},
      {"SOCKS4", ProxyProtocol::kSocks4},
      {"HTTP", ProxyProtocol::kHttp},
      {"HTTPTUNNEL", ProxyProtocol::kHttp},
  };
  for (const auto& entry : kProtocols) {
    if (EqualsNoCase(name, entry.name)) return entry.protocol;
  }
  return ProxyProtocol::kNone;
}

QxStr QwDecodeProxySecret(const QxStr& stored) {
  QxStr plain;
  if (stored.IsEmpty()) return plain;
  const ErrorMark mark;
  if (!QwDecodeStoredSecret(stored, plain, /*force=*/true)) {
    mark.DiscardNewErrors();
    QxRaiseSharedError(kErrDecrypt);
  }
  return plain;
}

void QxProxySettings::Load(const std::optional<QxStr>& section) {
  const QxStr from = section ? *section : GetSection();
  QxStr protocol;
  if (QwGetUserSettingsString(from, "Protocol", protocol) == ERROR_SUCCESS) {
    protocol_ = ParseProxyProtocol(protocol);
  }
  ReadString(from, "Server", server_);
  DWORD port = port_;
  ReadDword(from, "Port", port);
  port_ = static_cast<std::uint16_t>(port);
  ReadBool(from, "Authenticate", authenticate_);
  ReadString(from, "Username", username_);
  QxStr stored;
  if (QwGetUserSettingsString(from, "Password", stored) == ERROR_SUCCESS) {
    password_ = QwDecodeProxySecret(stored);
  }
  ReadString(from, "Timestamp", timestamp_);
  ReadDword(from, "Duration", duration_minutes_);
  ReadBool(from, "ResolveRemote", resolve_remote_);
  ReadBool(from, "ShowDialogOnFailure", show_dialog_on_failure_);
  ReadBool(from, "ProbeOnFailure", probe_on_failure_);
  ReadBool(from, "UseForWinINet", use_for_wininet_);
}

QxStr QxProxySettings::GetSection() {
  QxProxySettings temporary;
  temporary.Load(QxStr(kTemporaryProxySection));
  if (!temporary.timestamp_.IsEmpty()) {
    QxFileTime now;
    now.SetNow();
    // Signed, so that a time stamp still to come keeps the record in force until after it.
    const std::int64_t minutes = static_cast<std::int64_t>(now.ToMinutes()) -
                                 QxFileTime(temporary.timestamp_.View()).ToMinutes();
    if (minutes < static_cast<std::int64_t>(temporary.duration_minutes_)) {
      return kTemporaryProxySection;
    }
  }
  return kProxySection;
}
