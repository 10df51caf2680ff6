#include "transport/https/https_object.h"

#include "cross/util/location/unc_object.h"
#include "transport/http/http_calls.h"
#include "transport/https/request_flags.h"
#include "transport/pending/agent_settings.h"

namespace {

constexpr char kHttpsScheme[] = "https:";

}  // namespace

std::unique_ptr<QxUncObject> QxHttpsObject::Create(const QxStr& location) {
  return std::make_unique<QxHttpsObject>(location);
}

QxHttpsObject::QxHttpsObject(const QxStr& location, const QxStr& user, const QxStr& password)
    : QxHttpObject(location, user, password, kHttpsScheme, kHttpsDefaultPort) {}

bool QxHttpsObject::Connect() {
  if (!transport_pending::IsNetworkConnected()) return false;
  if (IsConnected()) return true;
  SetConnection(GetConnections().AcquireHandle(GetServer(), GetUser(), GetPassword()));
  return IsConnected();
}

DWORD QxHttpsObject::GetRequestFlags() const {
  DWORD flags;
  QxGetHttpsRequestFlags(flags);
  return flags;
}

void QxRegisterHttpsProtocol(HMODULE wininet) {
  QxUncObject::RegisterProtocol(kHttpsScheme, QxHttpsObject::Create);
  if (!wininet) return;
  HttpCalls& calls = QxHttpCalls();
  calls.InternetSetOptionA = reinterpret_cast<decltype(calls.InternetSetOptionA)>(
      reinterpret_cast<void*>(GetProcAddress(wininet, "InternetSetOptionA")));
  calls.InternetQueryOptionA = reinterpret_cast<decltype(calls.InternetQueryOptionA)>(
      reinterpret_cast<void*>(GetProcAddress(wininet, "InternetQueryOptionA")));
}
