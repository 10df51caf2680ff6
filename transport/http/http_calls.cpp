#include "transport/http/http_calls.h"

#include "cross/util/location/unc_object.h"
#include "cross/util/system/dynamic_library.h"
#include "transport/http/http_object.h"
#include "transport/https/https_object.h"
#include "transport/wininet/wininet_library.h"

HttpCalls& QxHttpCalls() {
  static HttpCalls calls;
  return calls;
}

void QxCloseInternetHandle(HINTERNET handle) {
  if (const auto close = QxHttpCalls().InternetCloseHandle) close(handle);
}

void QxInitHttpTransport() {
  QxUncObject::RegisterProtocol("http:", QxHttpObject::Create);
  const HMODULE module = QxInitWinInet();
  QxRegisterHttpsProtocol(module);
  if (!module) return;
  // The module stays loaded for the process, so a borrowed handle serves to bind.
  const auto bind = [module](auto*& slot, const char* name) {
    slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(
        reinterpret_cast<void*>(GetProcAddress(module, name)));
  };
  HttpCalls& calls = QxHttpCalls();
  calls.module = module;
  bind(calls.HttpOpenRequestA, "HttpOpenRequestA");
  bind(calls.HttpSendRequestA, "HttpSendRequestA");
  bind(calls.HttpSendRequestExA, "HttpSendRequestExA");
  bind(calls.HttpEndRequestA, "HttpEndRequestA");
  bind(calls.HttpQueryInfoA, "HttpQueryInfoA");
  bind(calls.HttpAddRequestHeadersA, "HttpAddRequestHeadersA");
  bind(calls.InternetSetOptionA, "InternetSetOptionA");
  bind(calls.InternetQueryOptionA, "InternetQueryOptionA");
  bind(calls.InternetReadFile, "InternetReadFile");
  bind(calls.InternetWriteFile, "InternetWriteFile");
  bind(calls.InternetCloseHandle, "InternetCloseHandle");
}
