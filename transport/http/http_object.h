// The location of an "http:" URL, reached through WinInet: downloads, uploads by PUT or POST
// (WinHTTP first), existence, deletion and a credential test, with the retries that 401, 407 and
// a silent proxy call for.
#pragma once

#include "cross/util/base/win32.h"

#include <wininet.h>

#include <memory>
#include <optional>
#include <string_view>

#include "cross/util/base/handle.h"
#include "cross/util/files/file_limits.h"
#include "cross/util/location/remote_object.h"
#include "transport/http/http_calls.h"
#include "transport/http/redirect.h"
#include "transport/wininet/internet_conn.h"

using UniqueInternet = UniqueResource<HINTERNET, QxCloseInternetHandle>;

inline constexpr DWORD kHttpRequestFlags =
    INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_KEEP_CONNECTION;
inline constexpr char kHttpVersion[] = "HTTP/1.0";
// The most that a download keeps, as much as a report may hold unpacked: an answer without end
// stops here, and is not kept, instead of filling the disk.
inline constexpr DWORD kMaxFetchBytes = static_cast<DWORD>(kMaxReportFileSize);
inline constexpr unsigned long kMaxFetchMegabytes = kMaxReportFileMegabytes;
// How much of an answer's body GetResponseText keeps.
inline constexpr std::size_t kResponseTextLimit = 4096;

class QxHttpObject : public QxRemoteObject {
 public:
  static std::unique_ptr<QxUncObject> Create(const QxStr& location);

  explicit QxHttpObject(const QxStr& location, const QxStr& user = {}, const QxStr& password = {});
  ~QxHttpObject() override;

  // The host with its ":port", and the path from its first "/" with any query.
  const QxStr& GetServer() const { return server_; }
  const QxStr& GetObjectPath() const { return object_path_; }
  // Of the last body that was read.
  DWORD GetReceivedBytes() const { return received_bytes_; }
  DWORD GetExpectedLength() const { return expected_length_; }

  void SetCredentials(const QxStr& user, const QxStr& password) override;
  void SetProxyCredentials(const QxStr& user, const QxStr& password) override;
  void KeepResponse() override { keep_response_ = true; }
  DWORD GetStatusCode() const override { return status_; }
  QxStr GetResponseText() const override { return response_text_; }
  // The status, or where none came, WinInet's own error; or that the answer was too large.
  QxStr GetFailureText() const override;

  bool Delete() override;
  bool Exists() override;
  bool PostLocalFile(const QxStr& source) override { return UploadFile(source, "POST"); }
  bool PutLocalFile(const QxStr& source) override { return UploadFile(source, "PUT"); }
  bool GetLocalFile(const QxStr& destination) override { return GetFile(destination, "GET"); }
  // A query of kFormQueryLength characters or more, or a POST method, goes as a form POST.
  bool GetFile(const QxStr& destination, const QxStr& method) override;
  Fetch GetFileIfNewer(const QxStr& destination) override;
  // WinHTTP first; WinInet sends it again unless WinHTTP's answer was a success or a 3xx, which
  // neither follows. The method is "PUT" or "POST", exactly.
  bool UploadFile(const QxStr& source, const char* method);
  DWORD TestAuthentication(const QxStr& response_file, const QxStr& user, const QxStr& password,
                           const QxStr& proxy_user, const QxStr& proxy_password) override;

  // Offline, only a URL that names this machine is tried.
  virtual bool Connect();
  virtual void Disconnect();
  // While the object has an account for its server, given or stored, or sends a file, WinInet
  // follows no redirect for it: the account goes to the scheme, host and port that it is for, and
  // no further, and a file goes only where it was sent.
  virtual HINTERNET OpenRequest(const char* method, const QxStr& path, const char** accept_types,
                                DWORD_PTR context);
  virtual DWORD GetRequestFlags() const { return kHttpRequestFlags; }

  // Sends with HttpSendRequestExA up to three times while the answer is 401 or 407, which the
  // connection's credentials may settle; the flags are not used.
  static bool SendRequestEx(HINTERNET request, INTERNET_BUFFERSA* in, INTERNET_BUFFERSA* out,
                            DWORD flags, DWORD_PTR context, DWORD* status);
  // Settles a first 401 with requests of no body, then begins the real one, whose body the caller
  // writes and ends.
  static bool SendRequestExPrimed(HINTERNET request, INTERNET_BUFFERSA* in, INTERNET_BUFFERSA* out,
                                  DWORD flags, DWORD_PTR context, DWORD* status);
  static bool SendRequest(HINTERNET request, const char* headers, DWORD headers_length,
                          const void* body, DWORD body_length, DWORD* status);

  // The account stored for this location, and the proxy account of the object or of the machine
  // settings; false when there is none to give.
  bool ApplyServerCredentials(HINTERNET handle);
  bool ApplyProxyCredentials(HINTERNET handle);
  // The challenges that a transfer has answered: each of 401 and 407 is answered once.
  struct Challenges {
    bool server = false;
    bool proxy = false;
  };
  enum class Challenge { kNone, kAnswered, kUnanswerable };
  // A 401 or 407 not answered before is marked, and its credentials are set on `handle`.
  Challenge AnswerChallenge(DWORD status, HINTERNET handle, Challenges& answered);
  // After a send that got no answer: flips the session between its proxy and a direct line, and
  // opens the request again.
  bool ToggleProxyAndReopen(const char* method, const QxStr& path);
  // After a failed connection: the session again, with the browser's proxy.
  bool RetryWithIEProxy();
  // Keeps the start of the body of the open request, when asked to.
  void ReadResponseText();

 protected:
  // For a location kind of its own scheme and port, such as HTTPS.
  QxHttpObject(const QxStr& location, const QxStr& user, const QxStr& password, const QxStr& scheme,
               INTERNET_PORT default_port);

  QxInternetConn& GetConnections() { return *connections_; }
  bool IsConnected() const { return connection_ != nullptr; }
  void SetConnection(HINTERNET connection) { connection_ = connection; }
  void ReleaseConnection(bool close);
  const QxStr& GetUser() const { return user_; }
  const QxStr& GetPassword() const { return password_; }

 private:
  enum class UploadStep { kSucceeded, kFailed, kResend, kReopen, kMakeDirectory };
  struct UploadState;

  bool InetReadFile(const QxStr& destination, bool set_file_time);
  bool PostFile(const QxStr& path_part, const QxStr& destination, const QxStr& form);
  enum class WinHttpUpload { kSent, kRedirected, kNotSent };
  WinHttpUpload UploadThroughWinHttp(const QxStr& source, const char* method);
  // Tells the caller where the server sent an upload that was not followed.
  void NoteUploadRedirect(const QxStr& location) const;
  UploadStep SendUpload(const QxStr& source, const char* method, UploadState& state);
  // The open HEAD request when the location exists; `exists` tells the same.
  UniqueInternet SendHead(bool* exists);
  std::optional<DWORD> QueryStatus() const;
  // Whether the connection carries, or may be given, an account for this location.
  bool HasAccount() const;
  bool FollowsNoRedirect() const { return uploading_ || HasAccount(); }
  // Where the open request's redirect points, from the path that it asked for.
  std::optional<RedirectTarget> ReadRedirect(const QxStr& path) const;
  void Record(DWORD status) { status_ = status; }
  void StampLastModified(const QxStr& destination) const;
  QX_PRINTF(2, 3) void Report(const char* format, ...) const;

  QxStr scheme_;
  INTERNET_PORT default_port_;
  std::unique_ptr<QxInternetConn> connections_;
  UniqueInternet request_;
  HINTERNET connection_ = nullptr;
  QxStr server_;
  QxStr response_text_;
  DWORD status_ = 0;
  // Why the last request of a download got no status, or that its answer passed kMaxFetchBytes.
  DWORD send_error_ = ERROR_SUCCESS;
  bool too_large_ = false;
  // Where a redirect that the download did not follow pointed.
  QxStr redirect_;
  // While an upload runs.
  bool uploading_ = false;
  bool keep_response_ = false;
  QxStr object_path_;
  QxStr user_;
  QxStr password_;
  QxStr proxy_user_;
  QxStr proxy_password_;
  bool set_file_time_ = false;
  // Set once a credential test has put an account of its own on the connection.
  bool account_lent_ = false;
  DWORD received_bytes_ = 0;
  DWORD expected_length_ = 0;
};
