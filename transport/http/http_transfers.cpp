// The transfers of an HTTP location. Each opens its own request and closes it before it returns.
#include <array>
#include <cstdlib>
#include <utility>
#include <vector>

#include "cross/util/base/scope_exit.h"
#include "cross/util/diagnostics/errors.h"
#include "cross/util/files/file_reading.h"
#include "cross/util/files/file_utils.h"
#include "cross/util/folders/temp_file.h"
#include "cross/util/paths/path.h"
#include "transport/http/http_object.h"
#include "transport/http/redirect.h"
#include "transport/winhttp/winhttp_helper.h"

namespace {

constexpr DWORD kReadPiece = 4096;
constexpr DWORD kUploadPiece = 1024;
constexpr DWORD kPutDirectoryThreshold = 51200;
constexpr std::size_t kFormQueryLength = 1024;
constexpr std::size_t kContentLengthDigits = 20;
constexpr std::size_t kLocationSize = 2048;
constexpr int kTransferAttempts = 2;
constexpr char kFormHeader[] = "Content-Type: application/x-www-form-urlencoded\n";
const char* kAcceptAll[] = {"*/*", nullptr};

// Only an answer to the upload request itself, which follows no redirect.
bool IsUploadSuccess(DWORD status) {
  return status == HTTP_STATUS_OK || status == HTTP_STATUS_CREATED ||
         status == HTTP_STATUS_NO_CONTENT;
}

// Any 3xx: the server's answer to an upload, whether or not it names a place.
bool IsRedirection(DWORD status) {
  return status >= HTTP_STATUS_AMBIGUOUS && status < HTTP_STATUS_BAD_REQUEST;
}

std::optional<DWORD> QueryContentLength(HINTERNET request) {
  std::array<char, kContentLengthDigits + 1> text{};
  DWORD size = kContentLengthDigits;
  if (!QxHttpCalls().HttpQueryInfoA(request, HTTP_QUERY_CONTENT_LENGTH, text.data(), &size,
                                    nullptr)) {
    return std::nullopt;
  }
  return std::strtoul(text.data(), nullptr, 10);
}

std::optional<FILETIME> QueryLastModified(HINTERNET request) {
  SYSTEMTIME time{};
  DWORD size = sizeof time;
  FILETIME file_time{};
  if (!QxHttpCalls().HttpQueryInfoA(request, HTTP_QUERY_LAST_MODIFIED | HTTP_QUERY_FLAG_SYSTEMTIME,
                                    &time, &size, nullptr) ||
      !SystemTimeToFileTime(&time, &file_time)) {
    return std::nullopt;
  }
  return file_time;
}

std::optional<QxStr> QueryLocation(HINTERNET request) {
  std::vector<char> text(kLocationSize);
  DWORD size = static_cast<DWORD>(text.size());
  if (!QxHttpCalls().HttpQueryInfoA(request, HTTP_QUERY_LOCATION, text.data(), &size, nullptr)) {
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return std::nullopt;
    text.assign(size + 1, '\0');
    if (!QxHttpCalls().HttpQueryInfoA(request, HTTP_QUERY_LOCATION, text.data(), &size, nullptr)) {
      return std::nullopt;
    }
  }
  return QxStr(std::string_view(text.data(), size));
}

// Reads the next piece, no longer than what the announced length leaves.
DWORD NextPiece(std::optional<DWORD> expected, DWORD received) {
  if (!expected || *expected <= received) return kReadPiece;
  const DWORD left = *expected - received;
  return left < kReadPiece ? left : kReadPiece;
}

}  // namespace

std::optional<RedirectTarget> QxHttpObject::ReadRedirect(const QxStr& path) const {
  const std::optional<QxStr> location = QueryLocation(request_.Get());
  if (!location) return std::nullopt;
  return QxResolveRedirect({scheme_, server_, default_port_, path}, *location);
}

struct QxHttpObject::UploadState {
  bool directory_made = false;
  bool primed = false;
  Challenges answered;
};

bool QxHttpObject::GetFile(const QxStr& destination, const QxStr& method) {
  send_error_ = ERROR_SUCCESS;
  too_large_ = false;
  redirect_.Empty();
  const std::size_t question = object_path_.Find('?');
  if (question != kNotFound) {
    const QxStr query = object_path_.Slice(question + 1, object_path_.GetLength());
    const QxStr path_part = object_path_.Slice(0, std::min(question, kPathCapacity));
    if (QwStrStartsWith(method, "POST", Case::kIgnore) || query.GetLength() >= kFormQueryLength) {
      return QxHttpCalls().module && PostFile(path_part, destination, query);
    }
  }
  if (!QxHttpCalls().module) return false;
  if (!Connect()) {
    Report("GetFile '%s' -> '%s' from server '%s', Failed to connect to server",
           object_path_.c_str(), destination.c_str(), server_.c_str());
    return false;
  }
  QxStr path = object_path_;
  int hops = 0;
  request_.Reset(OpenRequest("GET", path, kAcceptAll, reinterpret_cast<DWORD_PTR>(this)));
  bool stored = false;
  DWORD status = 0;
  if (request_) {
    Challenges answered;
    for (int attempt = 1; attempt <= kTransferAttempts; ++attempt) {
      const bool last = attempt == kTransferAttempts;
      status = 0;
      response_text_.Empty();
      const bool sent = QxHttpCalls().HttpSendRequestExA
                            ? SendRequestEx(request_.Get(), nullptr, nullptr, 0, 0, &status)
                            : SendRequest(request_.Get(), nullptr, 0, nullptr, 0, &status);
      send_error_ = sent ? ERROR_SUCCESS : GetLastError();
      if (status == 0) {
        if (ToggleProxyAndReopen("GET", path) && !last) continue;
        break;
      }
      if (status == HTTP_STATUS_OK) {
        Record(status);
        stored = sent && InetReadFile(destination, set_file_time_);
        break;
      }
      if (QxIsRedirect(status) && FollowsNoRedirect()) {
        const std::optional<RedirectTarget> target = ReadRedirect(path);
        if (target && target->same_server && hops < kMaxRedirects) {
          // The same server's account goes along, on the same connection.
          ++hops;
          path = target->path;
          request_.Reset(OpenRequest("GET", path, kAcceptAll, reinterpret_cast<DWORD_PTR>(this)));
          if (!request_) break;
          attempt = 0;
          continue;
        }
        // Another server gets no account of this one's, so the fetch stops and says where it was
        // sent.
        if (target) redirect_ = target->url;
        ReadResponseText();
        break;
      }
      const Challenge challenge = AnswerChallenge(status, connection_, answered);
      if (challenge == Challenge::kAnswered && !last) continue;
      if (challenge == Challenge::kNone) ReadResponseText();
      break;
    }
    Record(status);
  }
  request_.Reset();
  if (!stored) {
    Report("GetFile '%s' -> '%s' from server '%s', Failed with error code %d", object_path_.c_str(),
           destination.c_str(), server_.c_str(), static_cast<int>(status));
  }
  return stored;
}

QxStr QxHttpObject::GetFailureText() const {
  if (too_large_) {
    return QxStr::Format(QxStr::LoadString(IDS_DETAIL_TOO_LARGE).c_str(), kMaxFetchMegabytes);
  }
  if (!redirect_.IsEmpty()) {
    return QxStr::Format(QxStr::LoadString(IDS_DETAIL_REDIRECTED).c_str(), status_,
                         redirect_.c_str());
  }
  if (status_ == 0 && send_error_ != ERROR_SUCCESS) {
    return QxDescribeSystemError(send_error_, QxHttpCalls().module);
  }
  return QxRemoteObject::GetFailureText();
}

// The body goes to a temporary file first, and replaces the destination only when it arrived
// whole: a download that fails leaves the old file as it was.
bool QxHttpObject::InetReadFile(const QxStr& destination, bool set_file_time) {
  const ErrorMark mark;
  received_bytes_ = 0;
  expected_length_ = 0;
  too_large_ = false;
  const std::optional<DWORD> announced = QueryContentLength(request_.Get());
  if (announced) expected_length_ = *announced;
  const QwTempFile temporary;
  UniqueHandle file;
  bool write_failed = false;
  // The code of the first failure, taken at once: the reads after a failed write reset it.
  DWORD failure = ERROR_SUCCESS;
  const auto fail = [&failure](bool& flag, DWORD code) {
    flag = true;
    if (failure == ERROR_SUCCESS) failure = code;
  };
  if (!destination.IsEmpty()) {
    file.Reset(CreateFileA(temporary.GetPath().c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                           CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) fail(write_failed, GetLastError());
  }
  std::array<char, kReadPiece> buffer;
  bool read_failed = false;
  // An answer that announces more than the bound is not read at all.
  if (announced && *announced > kMaxFetchBytes) too_large_ = true;
  while (!too_large_) {
    DWORD count = 0;
    if (!QxHttpCalls().InternetReadFile(request_.Get(), buffer.data(),
                                        NextPiece(announced, received_bytes_), &count)) {
      fail(read_failed, GetLastError());
      break;
    }
    if (count == 0) break;
    if (count > kMaxFetchBytes - received_bytes_) {
      too_large_ = true;
      break;
    }
    received_bytes_ += count;
    DWORD written = 0;
    if (file && !write_failed) {
      if (!WriteFile(file.Get(), buffer.data(), count, &written, nullptr)) {
        fail(write_failed, GetLastError());
      } else if (written != count) {
        fail(write_failed, ERROR_WRITE_FAULT);
      }
    }
  }
  if (too_large_) {
    read_failed = true;
    QxRaiseMessage(IDS_FETCH_TOO_LARGE, GetLocation(), kMaxFetchMegabytes);
  }
  // The connection may close early without a read failing: the announced length tells.
  if (!read_failed && announced && received_bytes_ != *announced) {
    fail(read_failed, ERROR_HANDLE_EOF);
  }
  if (!read_failed && !write_failed) expected_length_ = received_bytes_;
  if (!read_failed && !write_failed && file) {
    file.Reset();
    const bool replace_in_use = QwSetReplaceInUse(false);
    if (!QwCopyFile(temporary.GetPath(), destination)) fail(write_failed, GetLastError());
    QwSetReplaceInUse(replace_in_use);
    if (!write_failed && set_file_time) StampLastModified(destination);
  }
  if ((read_failed || write_failed) && !mark.HasNewErrors()) QxRaiseSystemError(failure);
  if (too_large_) {
    Report("InetReadFile '%s' -> '%s' from server '%s', Answer larger than %lu bytes",
           object_path_.c_str(), destination.c_str(), server_.c_str(), kMaxFetchBytes);
    return false;
  }
  if (read_failed) {
    Report("InetReadFile '%s' -> '%s' from server '%s', Failed to read file with error code %d",
           object_path_.c_str(), destination.c_str(), server_.c_str(), static_cast<int>(status_));
    return false;
  }
  if (write_failed) {
    Report("InetReadFile '%s' -> '%s' from server '%s', Failed to write file", object_path_.c_str(),
           destination.c_str(), server_.c_str());
    return false;
  }
  return true;
}

void QxHttpObject::StampLastModified(const QxStr& destination) const {
  const std::optional<FILETIME> modified = QueryLastModified(request_.Get());
  if (!modified) return;
  const UniqueHandle file(CreateFileA(destination.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file) SetFileTime(file.Get(), nullptr, nullptr, &*modified);
}

UniqueInternet QxHttpObject::SendHead(bool* exists) {
  if (exists) *exists = false;
  request_.Reset(OpenRequest("HEAD", object_path_, nullptr, 0));
  if (!request_) return {};
  Challenges answered;
  DWORD status = 0;
  for (int attempt = 1; attempt <= kTransferAttempts; ++attempt) {
    const bool last = attempt == kTransferAttempts;
    status = 0;
    response_text_.Empty();
    if (!SendRequest(request_.Get(), nullptr, 0, nullptr, 0, &status)) {
      request_.Reset();
      return {};
    }
    if (status == 0) {
      if (ToggleProxyAndReopen("HEAD", object_path_) && !last) continue;
      break;
    }
    if (status == HTTP_STATUS_OK) {
      if (exists) *exists = true;
      return std::move(request_);
    }
    const Challenge challenge = AnswerChallenge(status, request_.Get(), answered);
    if (challenge == Challenge::kAnswered && !last) continue;
    if (challenge == Challenge::kNone) ReadResponseText();
    break;
  }
  Record(status);
  request_.Reset();
  return {};
}

bool QxHttpObject::Exists() {
  if (!QxHttpCalls().module || !Connect()) return false;
  bool exists = false;
  SendHead(&exists);
  return exists;
}

bool QxHttpObject::Delete() {
  if (!QxHttpCalls().module || !Connect()) return false;
  request_.Reset(OpenRequest("DELETE", object_path_, kAcceptAll, 0));
  DWORD status = 0;
  const bool deleted = request_ && SendRequest(request_.Get(), nullptr, 0, nullptr, 0, &status) &&
                       status == HTTP_STATUS_OK;
  request_.Reset();
  return deleted;
}

Fetch QxHttpObject::GetFileIfNewer(const QxStr& destination) {
  if (!QxHttpCalls().module) return Fetch::kFailed;
  if (!Connect()) {
    Report("GetFileIfNewer '%s' -> '%s' from server '%s', Failed to connect to server",
           object_path_.c_str(), destination.c_str(), server_.c_str());
    return Fetch::kFailed;
  }
  WIN32_FIND_DATAA local{};
  if (const UniqueFind found(FindFirstFileA(destination.c_str(), &local)); found) {
    const UniqueInternet head = SendHead(nullptr);
    if (head) {
      const std::optional<FILETIME> modified = QueryLastModified(head.Get());
      const std::optional<DWORD> length = QueryContentLength(head.Get());
      if (modified && length && CompareFileTime(&*modified, &local.ftLastWriteTime) <= 0 &&
          *length == local.nFileSizeLow) {
        return Fetch::kUpToDate;
      }
    }
  }
  const bool set_file_time = std::exchange(set_file_time_, true);
  const bool copied = GetLocalFile(destination);
  set_file_time_ = set_file_time;
  if (copied) return Fetch::kCopied;
  Report("GetFileIfNewer '%s' -> '%s' from server '%s', failed.", object_path_.c_str(),
         destination.c_str(), server_.c_str());
  return Fetch::kFailed;
}

bool QxHttpObject::PostFile(const QxStr& path_part, const QxStr& destination, const QxStr& form) {
  status_ = 0;
  response_text_.Empty();
  if (!Connect()) {
    Report("PostFile '%s' -> '%s' to server '%s', Failed to connect to server", path_part.c_str(),
           destination.c_str(), server_.c_str());
    return false;
  }
  const HttpCalls& calls = QxHttpCalls();
  bool stored = false;
  request_.Reset(OpenRequest("POST", path_part, kAcceptAll, 0));
  if (request_) {
    if (!calls.HttpAddRequestHeadersA(request_.Get(), kFormHeader, std::size(kFormHeader) - 1,
                                      HTTP_ADDREQ_FLAG_ADD | HTTP_ADDREQ_FLAG_REPLACE) ||
        !calls.HttpSendRequestA(request_.Get(), nullptr, 0, const_cast<char*>(form.c_str()),
                                static_cast<DWORD>(form.GetLength()))) {
      QxRaiseLastError();
    } else if (const std::optional<DWORD> status = QueryStatus()) {
      Record(*status);
      if (*status == HTTP_STATUS_OK) {
        // The answer is stored like a download's, so a short or unreadable one fails.
        stored = InetReadFile(destination, set_file_time_);
      } else {
        ReadResponseText();
      }
    }
  }
  request_.Reset();
  if (!stored) {
    Report("PostFile '%s' -> '%s' to server '%s' failed", path_part.c_str(), destination.c_str(),
           server_.c_str());
  }
  return stored;
}

QxHttpObject::WinHttpUpload QxHttpObject::UploadThroughWinHttp(const QxStr& source,
                                                               const char* method) {
  if (!QxWinHttpHelper::IsAvailable()) return WinHttpUpload::kNotSent;
  QxWinHttpHelper helper;
  if (helper.SendFile(method, source, GetLocation()) != ERROR_SUCCESS) {
    return WinHttpUpload::kNotSent;
  }
  status_ = static_cast<DWORD>(helper.GetStatusCode());
  helper.ReadResponse(response_text_);
  if (IsUploadSuccess(status_)) return WinHttpUpload::kSent;
  if (!IsRedirection(status_)) return WinHttpUpload::kNotSent;
  // The server's own answer, which WinInet would only follow again.
  QxStr location;
  if (helper.GetLocation(location) == ERROR_SUCCESS) {
    NoteUploadRedirect(location);
  }
  return WinHttpUpload::kRedirected;
}

void QxHttpObject::NoteUploadRedirect(const QxStr& location) const {
  const std::optional<RedirectTarget> target =
      QxResolveRedirect({scheme_, server_, default_port_, object_path_}, location);
  if (target) QxRaiseMessage(IDS_UPLOAD_REDIRECTED, target->url);
}

bool QxHttpObject::UploadFile(const QxStr& source, const char* method) {
  const std::string_view verb(method);
  if (verb != "PUT" && verb != "POST") {
    Report("UploadFile '%s' -> '%s' to server '%s', Invalid method '%s'", source.c_str(),
           object_path_.c_str(), server_.c_str(), method);
    return false;
  }
  const bool uploading = std::exchange(uploading_, true);
  const ScopeExit restore([&] { uploading_ = uploading; });
  switch (UploadThroughWinHttp(source, method)) {
    case WinHttpUpload::kSent: return true;
    case WinHttpUpload::kRedirected:
      Report("UploadFile '%s' -> '%s' to server '%s', Failed with error code %d", source.c_str(),
             object_path_.c_str(), server_.c_str(), static_cast<int>(status_));
      return false;
    case WinHttpUpload::kNotSent: break;
  }
  UploadState state;
  if (verb == "PUT") {
    WIN32_FILE_ATTRIBUTE_DATA attributes{};
    if (GetFileAttributesExA(source.c_str(), GetFileExInfoStandard, &attributes) &&
        (attributes.nFileSizeHigh || attributes.nFileSizeLow > kPutDirectoryThreshold)) {
      CreateDirectory();
      state.directory_made = true;
    }
  }
  if (!QxHttpCalls().module) return false;
  if (!Connect()) {
    Report("UploadFile '%s' -> '%s' to server '%s', Unable to connect to server", source.c_str(),
           object_path_.c_str(), server_.c_str());
    return false;
  }
  UploadStep step = UploadStep::kReopen;
  for (;;) {
    if (step == UploadStep::kMakeDirectory) {
      request_.Reset();
      CreateDirectory();
      state.directory_made = true;
    }
    if (step != UploadStep::kResend) {
      request_.Reset(OpenRequest(method, object_path_, kAcceptAll, 0));
    }
    const ErrorMark attempt;
    step = SendUpload(source, method, state);
    if (step == UploadStep::kSucceeded || step == UploadStep::kFailed) break;
    // The next attempt replaces this one, and what this one recorded would fail an upload that
    // the next one makes.
    attempt.DiscardNewErrors();
  }
  request_.Reset();
  if (step != UploadStep::kSucceeded) {
    Report("UploadFile '%s' -> '%s' to server '%s', Failed with error code %d", source.c_str(),
           object_path_.c_str(), server_.c_str(), static_cast<int>(status_));
    return false;
  }
  return true;
}

QxHttpObject::UploadStep QxHttpObject::SendUpload(const QxStr& source, const char* method,
                                                  UploadState& state) {
  const HttpCalls& calls = QxHttpCalls();
  const bool put = std::string_view(method) == "PUT";
  status_ = 0;
  response_text_.Empty();
  if (!request_) return UploadStep::kFailed;
  UniqueHandle file = QwOpenForReading(source, ReadSharing::kReadersOnly, FILE_ATTRIBUTE_NORMAL);
  if (!file) return UploadStep::kFailed;
  const DWORD size = GetFileSize(file.Get(), nullptr);
  bool sent = false;
  bool ended = false;
  bool body_whole = true;
  // Taken where the send or the end fails: the calls that follow either overwrite the code.
  DWORD send_error = ERROR_SUCCESS;
  if (calls.HttpSendRequestExA) {
    for (int attempt = 1; attempt <= kTransferAttempts; ++attempt) {
      const ErrorMark pass;
      body_whole = true;
      INTERNET_BUFFERSA buffers{};
      buffers.dwStructSize = sizeof buffers;
      buffers.dwBufferTotal = size;
      sent = state.primed
                 ? SendRequestExPrimed(request_.Get(), &buffers, nullptr, HSR_INITIATE, 0, nullptr)
                 : calls.HttpSendRequestExA(request_.Get(), &buffers, nullptr, HSR_INITIATE, 0);
      if (!sent) send_error = GetLastError();
      if (sent) {
        SetFilePointer(file.Get(), 0, nullptr, FILE_BEGIN);
        std::array<char, kUploadPiece> piece;
        DWORD total = 0;
        for (;;) {
          DWORD count = 0;
          if (!ReadFile(file.Get(), piece.data(), piece.size(), &count, nullptr)) {
            body_whole = false;
            break;
          }
          if (count == 0) break;
          DWORD written = 0;
          if (!calls.InternetWriteFile(request_.Get(), piece.data(), count, &written) ||
              written != count) {
            if (put && !state.directory_made) return UploadStep::kMakeDirectory;
            body_whole = false;
            break;
          }
          total += count;
        }
        if (body_whole && total != size) {
          body_whole = false;
          SetLastError(ERROR_HANDLE_EOF);
        }
        if (!body_whole) QxRaiseLastError();
      }
      ended = calls.HttpEndRequestA(request_.Get(), nullptr, 0, 0);
      const DWORD end_error = GetLastError();
      if (sent && !ended) send_error = end_error;
      if (!ended && put && !state.directory_made) return UploadStep::kMakeDirectory;
      if (const std::optional<DWORD> status = QueryStatus()) {
        const Challenge challenge = AnswerChallenge(*status, connection_, state.answered);
        if (challenge != Challenge::kNone) {
          file.Reset();
          if (challenge == Challenge::kAnswered) return UploadStep::kResend;
          state.primed = true;
          return UploadStep::kReopen;
        }
      }
      if (ended || end_error != ERROR_INTERNET_FORCE_RETRY) break;
      // WinInet asks for the request again, which replaces this pass.
      pass.DiscardNewErrors();
    }
  } else {
    // Without the streaming entry point the body must be one block: a view of the file keeps it
    // out of the heap.
    const UniqueHandle mapping(
        size ? CreateFileMappingA(file.Get(), nullptr, PAGE_READONLY, 0, 0, nullptr) : nullptr);
    const void* view = mapping ? MapViewOfFile(mapping.Get(), FILE_MAP_READ, 0, 0, 0) : nullptr;
    if (size && !view) {
      body_whole = false;
      QxRaiseLastError();
    } else {
      sent = ended =
          calls.HttpSendRequestA(request_.Get(), nullptr, 0, const_cast<void*>(view), size);
      if (!sent) send_error = GetLastError();
    }
    if (view) UnmapViewOfFile(view);
  }
  file.Reset();
  if (!body_whole) return UploadStep::kFailed;
  if (!sent || !ended) {
    QxRaiseSystemError(send_error);
    return UploadStep::kFailed;
  }
  const std::optional<DWORD> status = QueryStatus();
  if (!status) return UploadStep::kFailed;
  if (IsUploadSuccess(*status)) {
    Record(*status);
    ReadResponseText();
    return UploadStep::kSucceeded;
  }
  if (put && !state.directory_made &&
      (*status == HTTP_STATUS_NOT_FOUND || *status == HTTP_STATUS_CONFLICT)) {
    return UploadStep::kMakeDirectory;
  }
  Record(*status);
  if (IsRedirection(*status)) {
    if (const std::optional<QxStr> location = QueryLocation(request_.Get())) {
      NoteUploadRedirect(*location);
    }
  }
  ReadResponseText();
  return UploadStep::kFailed;
}

DWORD QxHttpObject::TestAuthentication(const QxStr& response_file, const QxStr& user,
                                       const QxStr& password, const QxStr& proxy_user,
                                       const QxStr& proxy_password) {
  QxStr destination = response_file;
  if (destination.IsEmpty()) {
    char directory[MAX_PATH + 1] = {};
    char name[MAX_PATH + 1] = {};
    if (GetTempPathA(sizeof directory, directory) && GetTempFileNameA(directory, "res", 0, name)) {
      destination = name;
    }
  }
  if (!Connect()) {
    Report(
        "QxHttpObject::TestAuthentication '%s' -> '%s' from server '%s', Failed to connect to "
        "server",
        object_path_.c_str(), destination.c_str(), server_.c_str());
    return 0;
  }
  const HttpCalls& calls = QxHttpCalls();
  if (!user.IsEmpty()) account_lent_ = true;
  request_.Reset(OpenRequest("GET", object_path_, kAcceptAll, reinterpret_cast<DWORD_PTR>(this)));
  DWORD code = 0;
  bool stored = false;
  if (request_) {
    const auto set = [&](DWORD option, const QxStr& text) {
      calls.InternetSetOptionA(connection_, option, const_cast<char*>(text.c_str()),
                               static_cast<DWORD>(text.GetLength() + 1));
    };
    set(INTERNET_OPTION_PROXY_USERNAME, proxy_user);
    set(INTERNET_OPTION_PROXY_PASSWORD, proxy_password);
    if (!user.IsEmpty()) {
      set(INTERNET_OPTION_USERNAME, user);
      set(INTERNET_OPTION_PASSWORD, password);
    }
    status_ = 0;
    response_text_.Empty();
    SetLastError(ERROR_SUCCESS);
    if (!calls.HttpSendRequestA(request_.Get(), nullptr, 0, nullptr, 0)) {
      code = GetLastError();
    } else if (const std::optional<DWORD> status = QueryStatus()) {
      code = *status;
      if (code == HTTP_STATUS_OK) {
        stored = InetReadFile(destination, set_file_time_);
      } else if (code != HTTP_STATUS_DENIED && code != HTTP_STATUS_PROXY_AUTH_REQ) {
        ReadResponseText();
      }
    } else {
      code = GetLastError();
      request_.Reset();
      return code;
    }
  }
  request_.Reset();
  if (code == HTTP_STATUS_OK && stored) return code;
  status_ = code;
  Report("TestAuthentication '%s' -> '%s' from server '%s', Failed with error code %d",
         object_path_.c_str(), destination.c_str(), server_.c_str(), static_cast<int>(code));
  return code;
}
