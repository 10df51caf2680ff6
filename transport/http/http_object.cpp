#include "transport/http/http_object.h"

#include <array>
#include <cstdarg>

#include "cross/util/config/settings.h"
#include "cross/util/diagnostics/errors.h"
#include "cross/util/location/url_user_info.h"
#include "cross/util/net/host_names.h"
#include "cross/util/paths/path.h"
#include "transport/http/proxy_list.h"
#include "transport/wininet/agent_sources.h"

namespace {

constexpr char kHttpScheme[] = "http:";
constexpr std::size_t kProxyInfoSize = 4096;
constexpr int kMaxSendAttempts = 3;

bool SetTextOption(HINTERNET handle, DWORD option, const QxStr& text) {
  const auto set = QxHttpCalls().InternetSetOptionA;
  return set && set(handle, option, const_cast<char*>(text.c_str()),
                    static_cast<DWORD>(text.GetLength() + 1));
}

bool QueryStatusOf(HINTERNET request, DWORD* status) {
  const auto query = QxHttpCalls().HttpQueryInfoA;
  DWORD value = 0;
  DWORD size = sizeof value;
  if (!query ||
      !query(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &value, &size, nullptr)) {
    return false;
  }
  *status = value;
  return true;
}

}  // namespace

std::unique_ptr<QxUncObject> QxHttpObject::Create(const QxStr& location) {
  return std::make_unique<QxHttpObject>(location);
}

QxHttpObject::QxHttpObject(const QxStr& location, const QxStr& user, const QxStr& password)
    : QxHttpObject(location, user, password, kHttpScheme, 0) {}

QxHttpObject::QxHttpObject(const QxStr& location, const QxStr& user, const QxStr& password,
                           const QxStr& scheme, INTERNET_PORT default_port)
    : QxRemoteObject(location),
      scheme_(scheme),
      default_port_(default_port),
      connections_(std::make_unique<QxInternetConn>(scheme, default_port)),
      user_(user),
      password_(password) {
  // The host follows a URL's account, which no error text holds.
  QxStr copy = QwWithoutUrlUserInfo(location);
  copy.Replace('/', '\\');
  const LocationParts parts = QwSplitLocation(copy);
  if (copy.GetLength() < kPathCapacity) {
    object_path_ = parts.directory + parts.file + parts.extension;
  } else {
    object_path_ =
        copy.Slice(parts.protocol.GetLength() + parts.source.GetLength(), copy.GetLength());
  }
  object_path_.Replace('\\', '/');
  server_ = parts.source.Slice(std::min<std::size_t>(2, parts.source.GetLength()),
                               parts.source.GetLength());
}

QxHttpObject::~QxHttpObject() { Disconnect(); }

void QxHttpObject::SetCredentials(const QxStr& user, const QxStr& password) {
  user_ = user;
  password_ = password;
}

void QxHttpObject::SetProxyCredentials(const QxStr& user, const QxStr& password) {
  proxy_user_ = user;
  proxy_password_ = password;
}

bool QxHttpObject::Connect() {
  if (!agent_sources::IsNetworkConnected() && !QwIsLocalUrl(GetLocation())) return false;
  if (connection_) return true;
  connection_ = connections_->AcquireHandle(server_, user_, password_);
  if (!connection_) {
    RetryWithIEProxy();
    connection_ = connections_->AcquireHandle(server_, user_, password_);
  }
  return connection_ != nullptr;
}

void QxHttpObject::Disconnect() { ReleaseConnection(false); }

void QxHttpObject::ReleaseConnection(bool close) {
  if (connection_) connections_->ReleaseHandle(connection_, close);
  connection_ = nullptr;
}

HINTERNET QxHttpObject::OpenRequest(const char* method, const QxStr& path,
                                    const char** accept_types, DWORD_PTR context) {
  const auto open = QxHttpCalls().HttpOpenRequestA;
  // WinInet would follow a redirect to another server with the connection's account, and answer
  // that server's challenge with it; and it would follow an upload's redirect with a GET, whose
  // answer would pass for the upload's.
  const DWORD redirects = FollowsNoRedirect() ? INTERNET_FLAG_NO_AUTO_REDIRECT : 0;
  return open ? open(connection_, method, path.c_str(), kHttpVersion, nullptr, accept_types,
                     GetRequestFlags() | redirects, context)
              : nullptr;
}

bool QxHttpObject::HasAccount() const {
  if (account_lent_ || !user_.IsEmpty() || !password_.IsEmpty()) return true;
  const std::optional<QxAccount> stored = agent_sources::FindAccount(GetLocation());
  return stored && !(stored->user.IsEmpty() && stored->password.IsEmpty());
}

bool QxHttpObject::SendRequestEx(HINTERNET request, INTERNET_BUFFERSA* in, INTERNET_BUFFERSA* out,
                                 DWORD /*flags*/, DWORD_PTR context, DWORD* status) {
  const HttpCalls& calls = QxHttpCalls();
  for (int attempt = 0; attempt < kMaxSendAttempts; ++attempt) {
    if (!calls.HttpSendRequestExA(request, in, out, 0, context)) return false;
    const bool ended = calls.HttpEndRequestA(request, nullptr, 0, 0);
    const DWORD end_error = ended ? ERROR_SUCCESS : GetLastError();
    if (end_error == ERROR_INTERNET_FORCE_RETRY) continue;
    if (!QueryStatusOf(request, status)) {
      // Why the request got no answer, which the query's own failure would hide.
      if (!ended) SetLastError(end_error);
      return false;
    }
    if (*status != HTTP_STATUS_DENIED && *status != HTTP_STATUS_PROXY_AUTH_REQ) return true;
  }
  return true;
}

bool QxHttpObject::SendRequestExPrimed(HINTERNET request, INTERNET_BUFFERSA* in,
                                       INTERNET_BUFFERSA* out, DWORD flags, DWORD_PTR context,
                                       DWORD* status) {
  const HttpCalls& calls = QxHttpCalls();
  for (int pass = 0; pass < 2; ++pass) {
    if (!calls.HttpSendRequestExA(request, nullptr, out, flags, context)) return false;
    calls.HttpEndRequestA(request, nullptr, 0, 0);
    DWORD answer = 0;
    if (QueryStatusOf(request, &answer) && status) *status = answer;
    if (answer != HTTP_STATUS_DENIED) break;
  }
  return calls.HttpSendRequestExA(request, in, out, flags, context);
}

bool QxHttpObject::SendRequest(HINTERNET request, const char* headers, DWORD headers_length,
                               const void* body, DWORD body_length, DWORD* status) {
  const auto send = QxHttpCalls().HttpSendRequestA;
  return send && send(request, headers, headers_length, const_cast<void*>(body), body_length) &&
         QueryStatusOf(request, status);
}

bool QxHttpObject::ApplyServerCredentials(HINTERNET handle) {
  const std::optional<QxAccount> account = agent_sources::FindAccount(GetLocation());
  if (!account || account->user.IsEmpty()) return false;
  SetTextOption(handle, INTERNET_OPTION_USERNAME, account->user);
  SetTextOption(handle, INTERNET_OPTION_PASSWORD, account->password);
  return true;
}

bool QxHttpObject::ApplyProxyCredentials(HINTERNET handle) {
  if (proxy_user_.IsEmpty()) {
    const auto read = [](const char* name) {
      QxStr stored;
      if (QwGetMachineSettingsString({}, name, stored) != ERROR_SUCCESS || stored.IsEmpty()) {
        return QxStr();
      }
      return agent_sources::DecodeStoredSecret(stored).value_or(QxStr());
    };
    proxy_user_ = read("ProxyUsername");
    proxy_password_ = read("ProxyPassword");
  }
  if (proxy_user_.IsEmpty()) return false;
  SetTextOption(handle, INTERNET_OPTION_PROXY_USERNAME, proxy_user_);
  SetTextOption(handle, INTERNET_OPTION_PROXY_PASSWORD, proxy_password_);
  return true;
}

QxHttpObject::Challenge QxHttpObject::AnswerChallenge(DWORD status, HINTERNET handle,
                                                      Challenges& answered) {
  if (status == HTTP_STATUS_DENIED && !answered.server) {
    answered.server = true;
    return ApplyServerCredentials(handle) ? Challenge::kAnswered : Challenge::kUnanswerable;
  }
  if (status == HTTP_STATUS_PROXY_AUTH_REQ && !answered.proxy) {
    answered.proxy = true;
    return ApplyProxyCredentials(handle) ? Challenge::kAnswered : Challenge::kUnanswerable;
  }
  return Challenge::kNone;
}

bool QxHttpObject::ToggleProxyAndReopen(const char* method, const QxStr& path) {
  const HttpCalls& calls = QxHttpCalls();
  HINTERNET session = connections_->GetSession();
  alignas(INTERNET_PROXY_INFO) std::array<char, kProxyInfoSize> buffer{};
  DWORD size = buffer.size();
  if (!calls.InternetQueryOptionA || !calls.InternetSetOptionA ||
      !calls.InternetQueryOptionA(session, INTERNET_OPTION_PROXY, buffer.data(), &size)) {
    return false;
  }
  const DWORD access = reinterpret_cast<const INTERNET_PROXY_INFO*>(buffer.data())->dwAccessType;
  // Preconfigured settings are the browser's to choose; there is nothing to flip.
  if (access == INTERNET_OPEN_TYPE_PRECONFIG) return false;
  INTERNET_PROXY_INFO flipped{};
  flipped.dwAccessType =
      access == INTERNET_OPEN_TYPE_PROXY ? INTERNET_OPEN_TYPE_DIRECT : INTERNET_OPEN_TYPE_PRECONFIG;
  const bool in_place =
      calls.InternetSetOptionA(session, INTERNET_OPTION_PROXY, &flipped, sizeof flipped);
  request_.Reset();
  ReleaseConnection(true);
  // Where WinInet can't change a session's proxy in place, a new session with the flipped choice
  // does the same.
  if (!in_place && !connections_->Reopen(flipped.dwAccessType, {}, {})) return false;
  connection_ = connections_->AcquireHandle(server_, user_, password_);
  if (!connection_) return false;
  request_.Reset(OpenRequest(method, path, nullptr, reinterpret_cast<DWORD_PTR>(this)));
  return static_cast<bool>(request_);
}

bool QxHttpObject::RetryWithIEProxy() {
  const std::optional<IEProxyServer> proxy = QxGetIEProxyServer();
  if (!proxy) return false;
  const bool reopened =
      connections_->Reopen(INTERNET_OPEN_TYPE_PROXY, proxy->server, proxy->bypass);
  QxRaiseSharedError(kErrHttpObject,
                     QxStr::Format("Failed to connect due to possibly incorrect IE settings. "
                                   "Setting ProxyServer =  '%s' with ProxyBypassList = '%s' for "
                                   "WinInet flow",
                                   proxy->server.c_str(), proxy->bypass.c_str()));
  return reopened;
}

void QxHttpObject::ReadResponseText() {
  const auto read = QxHttpCalls().InternetReadFile;
  if (!keep_response_ || !read || !request_) return;
  std::array<char, kResponseTextLimit> buffer{};
  DWORD count = 0;
  if (!read(request_.Get(), buffer.data(), buffer.size(), &count)) count = 0;
  response_text_ = QxStr(std::string_view(buffer.data(), count)
                             .substr(0, std::string_view(buffer.data(), count).find('\0')));
}

std::optional<DWORD> QxHttpObject::QueryStatus() const {
  DWORD status = 0;
  if (!request_ || !QueryStatusOf(request_.Get(), &status)) return std::nullopt;
  return status;
}

void QxHttpObject::Report(const char* format, ...) const {
  va_list arguments;
  va_start(arguments, format);
  const QxStr detail = QxStr::FormatV(format, arguments);
  va_end(arguments);
  QxRaiseSharedError(kErrHttpObject, detail);
}
