// The location of an "https:" URL: an HTTP location with a session of its own on port 443, and
// requests that ask for TLS with the calling thread's flags. Certificate checks stay as WinInet
// makes them.
#pragma once

#include "transport/http/http_object.h"

inline constexpr INTERNET_PORT kHttpsDefaultPort = INTERNET_DEFAULT_HTTPS_PORT;

class QxHttpsObject : public QxHttpObject {
 public:
  static std::unique_ptr<QxUncObject> Create(const QxStr& location);

  explicit QxHttpsObject(const QxStr& location, const QxStr& user = {}, const QxStr& password = {});

  // Offline, nothing is tried, this machine included; nor is the browser's proxy.
  bool Connect() override;
  DWORD GetRequestFlags() const override;
};

// Registers "https:" and binds the option entry points of the module, when there is one.
void QxRegisterHttpsProtocol(HMODULE wininet);
