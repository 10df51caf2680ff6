// The agent's proxy record in the user's settings: a permanent one, and a temporary one that
// overrides it for a while. Only protocol, server, port and the WinINet switch are used here; the
// rest is read so that the record stays whole.
#pragma once

#include "cross/util/base/win32.h"

#include <cstdint>
#include <optional>

#include "cross/util/text/qx_str.h"

inline constexpr char kProxySection[] = "General\\Proxy";
inline constexpr char kTemporaryProxySection[] = "General\\Proxy\\Temp";
inline constexpr std::uint16_t kDefaultProxyPort = 1080;

// The numbers are the agent's.
enum class ProxyProtocol : DWORD { kNone = 0, kSocks4 = 1, kSocks5 = 2, kHttp = 3 };

class QxProxySettings {
 public:
  // Reads the section's values over the defaults. Without a section, the one in force.
  void Load(const std::optional<QxStr>& section = std::nullopt);
  // The temporary section while its duration lasts after its time stamp, else the permanent one.
  static QxStr GetSection();

  ProxyProtocol GetProtocol() const { return protocol_; }
  const QxStr& GetServer() const { return server_; }
  std::uint16_t GetPort() const { return port_; }
  bool GetResolveRemote() const { return resolve_remote_; }
  bool GetAuthenticate() const { return authenticate_; }
  bool GetShowDialogOnFailure() const { return show_dialog_on_failure_; }
  bool GetProbeOnFailure() const { return probe_on_failure_; }
  bool GetUseForWinInet() const { return use_for_wininet_; }
  const QxStr& GetUsername() const { return username_; }
  // Deciphered; empty when none is stored or the stored one could not be.
  const QxStr& GetPassword() const { return password_; }
  // In the text form of QxFileTime.
  const QxStr& GetTimestamp() const { return timestamp_; }
  DWORD GetDuration() const { return duration_minutes_; }

  void SetServer(const QxStr& server) { server_ = server; }
  void SetUsername(const QxStr& username) { username_ = username; }
  void SetPassword(const QxStr& password) { password_ = password; }
  void SetTimestamp(const QxStr& timestamp) { timestamp_ = timestamp; }

 private:
  ProxyProtocol protocol_ = ProxyProtocol::kNone;
  QxStr server_;
  std::uint16_t port_ = kDefaultProxyPort;
  bool resolve_remote_ = false;
  bool authenticate_ = false;
  bool show_dialog_on_failure_ = false;
  bool probe_on_failure_ = false;
  bool use_for_wininet_ = false;
  QxStr username_;
  QxStr password_;
  QxStr timestamp_;
  DWORD duration_minutes_ = 0;
};

// The agent's names, compared without case; any other is no proxy.
ProxyProtocol ParseProxyProtocol(std::string_view name);

// A proxy secret from a text setting, deciphered. An empty text is no secret. One that does not
// decipher is left out: a transfer that can go without the proxy's password must not fail for
// it, so the failure is traced and kept off the calling thread's list.
QxStr QwDecodeProxySecret(const QxStr& stored);
