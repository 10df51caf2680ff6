#include "transport/https/https_object.h"

#include "cross/util/location/unc_object.h"
#include "transport/http/http_calls.h"
#include "transport/https/request_flags.h"
#include "transport/wininet/agent_sources.h"
#include "transport/wininet/wininet_library.h"

namespace {

constexpr char kHttpsScheme[] = "https:";

}  // namespace

std::unique_ptr<QxUncObject> QxHttpsObject::Create(const QxStr& location) {
  return std::make_unique<QxHttpsObject>(location);
}

QxHttpsObject::QxHttpsObject(const QxStr& location, const QxStr& user, const QxStr& password)
    : QxHttpObject(location, user, password, kHttpsScheme, kHttpsDefaultPort) {}

bool QxHttpsObject::Connect() {
  if (!agent_sources::IsNetworkConnected()) return false;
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
  const DynamicLibrary& library = QxWinInetLibrary();
  if (!wininet || library.Get() != wininet) return;
  HttpCalls& calls = QxHttpCalls();
  library.Bind(calls.InternetSetOptionA, "InternetSetOptionA");
  library.Bind(calls.InternetQueryOptionA, "InternetQueryOptionA");
}
