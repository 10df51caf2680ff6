#include "transport/http/http_calls.h"

HttpCalls& QxHttpCalls() {
  static HttpCalls calls;
  return calls;
}

void QxCloseInternetHandle(HINTERNET handle) {
  if (const auto close = QxHttpCalls().InternetCloseHandle) close(handle);
}
