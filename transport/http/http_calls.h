// The WinInet entry points of HTTP requests, bound at run time. Each may be missing; without
// HttpSendRequestExA the requests go out through HttpSendRequestA.
#pragma once

#include "cross/util/base/win32.h"

#include <wininet.h>

struct HttpCalls {
  decltype(::HttpOpenRequestA)* HttpOpenRequestA = nullptr;
  decltype(::HttpSendRequestA)* HttpSendRequestA = nullptr;
  decltype(::HttpSendRequestExA)* HttpSendRequestExA = nullptr;
  decltype(::HttpEndRequestA)* HttpEndRequestA = nullptr;
  decltype(::HttpQueryInfoA)* HttpQueryInfoA = nullptr;
  decltype(::HttpAddRequestHeadersA)* HttpAddRequestHeadersA = nullptr;
  decltype(::InternetSetOptionA)* InternetSetOptionA = nullptr;
  decltype(::InternetQueryOptionA)* InternetQueryOptionA = nullptr;
  decltype(::InternetReadFile)* InternetReadFile = nullptr;
  decltype(::InternetWriteFile)* InternetWriteFile = nullptr;
  decltype(::InternetCloseHandle)* InternetCloseHandle = nullptr;
  HMODULE module = nullptr;
};

// Filled at start-up and only read afterwards. A test may swap entries while no transfer runs.
HttpCalls& QxHttpCalls();

void QxCloseInternetHandle(HINTERNET handle);
