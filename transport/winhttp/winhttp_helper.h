// One upload of a local file through WinHTTP, which needs neither the browser's settings nor a
// user's session. WinHTTP is bound at run time; without it the caller uses WinInet alone. Its
// header clashes with WinInet's, so none of its types show here.
#pragma once

#include "cross/util/base/win32.h"

#include <string>

#include "cross/util/text/qx_str.h"

// 0 when WinHTTP is usable, else why not. A failed platform check is final; a DLL that would not
// load is tried again next time.
DWORD QxLoadWinHttp();

// The most of an answer's body that ReadResponse keeps.
inline constexpr std::size_t kWinHttpResponseLimit = 64 * 1024;

class QxWinHttpHelper {
 public:
  QxWinHttpHelper() = default;
  QxWinHttpHelper(const QxWinHttpHelper&) = delete;
  QxWinHttpHelper& operator=(const QxWinHttpHelper&) = delete;
  ~QxWinHttpHelper() { Close(); }

  static bool IsAvailable() { return QxLoadWinHttp() == ERROR_SUCCESS; }

  // Sends the file as the body of the method (none is "GET") and waits for the answer: 0, else
  // the system error code of the step that failed. A file that could not be read whole fails. A
  // redirect is not followed: it is the answer.
  DWORD SendFile(const char* method, const QxStr& source, const QxStr& url);

  // -1 when the answer has none.
  long GetStatusCode();
  DWORD GetStatusText(QxStr& text);
  // The Location header of a redirect.
  DWORD GetLocation(QxStr& text);
  long GetContentLength();
  // The body as far as its Content-Length, which only bounds it: it grows as data arrives, up
  // to kWinHttpResponseLimit. The length, -1 without a request, or a Content-Length that is not
  // positive.
  long ReadResponse(QxStr& text);
  DWORD QueryHeader(const char* name, DWORD level, QxStr& text);
  bool CrackUrl(const QxStr& url);
  DWORD Close();

  bool IsSecure() const;
  const std::wstring& GetHost() const { return host_; }
  WORD GetPort() const { return port_; }
  const std::wstring& GetObjectName() const { return object_name_; }

 private:
  void* session_ = nullptr;
  void* connection_ = nullptr;
  void* request_ = nullptr;
  std::wstring host_;
  std::wstring url_path_;
  std::wstring object_name_;
  WORD port_ = 0;
  int scheme_ = 0;
};
