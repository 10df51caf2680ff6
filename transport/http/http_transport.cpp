#include "transport/http/http_transport.h"

#include "cross/util/location/unc_object.h"
#include "transport/http/http_calls.h"
#include "transport/http/http_object.h"
#include "transport/https/https_object.h"
#include "transport/wininet/wininet_library.h"

void QxInitHttpTransport() {
  QxUncObject::RegisterProtocol("http:", QxHttpObject::Create);
  const HMODULE module = QxInitWinInet();
  QxRegisterHttpsProtocol(module);
  if (!module) return;
  const DynamicLibrary& library = QxWinInetLibrary();
  HttpCalls& calls = QxHttpCalls();
  calls.module = module;
  library.Bind(calls.HttpOpenRequestA, "HttpOpenRequestA");
  library.Bind(calls.HttpSendRequestA, "HttpSendRequestA");
  library.Bind(calls.HttpSendRequestExA, "HttpSendRequestExA");
  library.Bind(calls.HttpEndRequestA, "HttpEndRequestA");
  library.Bind(calls.HttpQueryInfoA, "HttpQueryInfoA");
  library.Bind(calls.HttpAddRequestHeadersA, "HttpAddRequestHeadersA");
  library.Bind(calls.InternetSetOptionA, "InternetSetOptionA");
  library.Bind(calls.InternetQueryOptionA, "InternetQueryOptionA");
  library.Bind(calls.InternetReadFile, "InternetReadFile");
  library.Bind(calls.InternetWriteFile, "InternetWriteFile");
  library.Bind(calls.InternetCloseHandle, "InternetCloseHandle");
}
