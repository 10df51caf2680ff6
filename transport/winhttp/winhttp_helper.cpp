#include "transport/winhttp/winhttp_helper.h"

#include <winhttp.h>

#include <cstdio>
#include <optional>
#include <vector>

#include "cross/util/base/dynamic_library.h"
#include "cross/util/base/handle.h"
#include "cross/util/files/file_reading.h"
#include "cross/util/text/converted_text.h"

namespace {

constexpr char kWinHttpDll[] = "winhttp.dll";
constexpr wchar_t kAgentName[] = L"VntlWinHttpHelperRequest";
constexpr DWORD kBodyPiece = 8192;
constexpr DWORD kHeaderBufferSize = 512;

struct WinHttpCalls {
  decltype(::WinHttpCheckPlatform)* WinHttpCheckPlatform = nullptr;
  decltype(::WinHttpCloseHandle)* WinHttpCloseHandle = nullptr;
  decltype(::WinHttpConnect)* WinHttpConnect = nullptr;
  decltype(::WinHttpCrackUrl)* WinHttpCrackUrl = nullptr;
  decltype(::WinHttpOpen)* WinHttpOpen = nullptr;
  decltype(::WinHttpOpenRequest)* WinHttpOpenRequest = nullptr;
  decltype(::WinHttpQueryHeaders)* WinHttpQueryHeaders = nullptr;
  decltype(::WinHttpReadData)* WinHttpReadData = nullptr;
  decltype(::WinHttpReceiveResponse)* WinHttpReceiveResponse = nullptr;
  decltype(::WinHttpSendRequest)* WinHttpSendRequest = nullptr;
  decltype(::WinHttpSetOption)* WinHttpSetOption = nullptr;
  decltype(::WinHttpWriteData)* WinHttpWriteData = nullptr;
};

struct WinHttp {
  std::optional<DWORD> outcome;
  DynamicLibrary library;
  WinHttpCalls calls;
};

// The system's uploads come from one thread at a time, so the first binding needs no lock.
WinHttp& GetWinHttp() {
  static WinHttp winhttp;
  return winhttp;
}

const WinHttpCalls& Calls() { return GetWinHttp().calls; }

DWORD Fail() {
  const DWORD error = GetLastError();
  return error ? error : ERROR_GEN_FAILURE;
}

long ReadNumber(const QxStr& text) {
  long number = -1;
  return std::sscanf(text.c_str(), "%ld", &number) == 1 ? number : -1;
}

}  // namespace

DWORD QxLoadWinHttp() {
  WinHttp& winhttp = GetWinHttp();
  if (winhttp.outcome) return *winhttp.outcome;
  DynamicLibrary library = DynamicLibrary::LoadSystem(kWinHttpDll);
  if (!library) return Fail();
  WinHttpCalls& calls = winhttp.calls;
  if (!library.Bind(calls.WinHttpCheckPlatform, "WinHttpCheckPlatform") ||
      !calls.WinHttpCheckPlatform()) {
    winhttp.outcome = Fail();
    return *winhttp.outcome;
  }
  library.Bind(calls.WinHttpCloseHandle, "WinHttpCloseHandle");
  library.Bind(calls.WinHttpConnect, "WinHttpConnect");
  library.Bind(calls.WinHttpCrackUrl, "WinHttpCrackUrl");
  library.Bind(calls.WinHttpOpen, "WinHttpOpen");
  library.Bind(calls.WinHttpOpenRequest, "WinHttpOpenRequest");
  library.Bind(calls.WinHttpQueryHeaders, "WinHttpQueryHeaders");
  library.Bind(calls.WinHttpReadData, "WinHttpReadData");
  library.Bind(calls.WinHttpReceiveResponse, "WinHttpReceiveResponse");
  library.Bind(calls.WinHttpSendRequest, "WinHttpSendRequest");
  library.Bind(calls.WinHttpSetOption, "WinHttpSetOption");
  library.Bind(calls.WinHttpWriteData, "WinHttpWriteData");
  winhttp.library = std::move(library);
  winhttp.outcome = ERROR_SUCCESS;
  return ERROR_SUCCESS;
}

bool QxWinHttpHelper::IsSecure() const { return scheme_ == INTERNET_SCHEME_HTTPS; }

bool QxWinHttpHelper::CrackUrl(const QxStr& url) {
  if (!Calls().WinHttpCrackUrl) return false;
  QxStr copy(url);
  copy.Replace('\\', '/');
  const std::wstring wide = QwConvertedText::WideFromAnsi(copy);
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof parts;
  parts.dwSchemeLength = static_cast<DWORD>(-1);
  parts.dwHostNameLength = static_cast<DWORD>(-1);
  parts.dwUrlPathLength = static_cast<DWORD>(-1);
  parts.dwExtraInfoLength = static_cast<DWORD>(-1);
  if (!Calls().WinHttpCrackUrl(wide.c_str(), static_cast<DWORD>(wide.size()), 0, &parts)) {
    return false;
  }
  host_.assign(parts.lpszHostName, parts.dwHostNameLength);
  url_path_.assign(parts.lpszUrlPath, parts.dwUrlPathLength);
  port_ = parts.nPort;
  scheme_ = parts.nScheme;
  const std::size_t after_scheme = wide.find(L"//");
  const std::size_t slash =
      after_scheme == std::wstring::npos ? std::wstring::npos : wide.find(L'/', after_scheme + 2);
  object_name_ = slash == std::wstring::npos ? url_path_ : wide.substr(slash);
  return true;
}

DWORD QxWinHttpHelper::SendFile(const char* method, const QxStr& source, const QxStr& url) {
  const WinHttpCalls& calls = Calls();
  if (!CrackUrl(url)) return Fail();
  session_ = calls.WinHttpOpen(kAgentName, WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                               WINHTTP_NO_PROXY_BYPASS, 0);
  if (!session_) return Fail();
  connection_ = calls.WinHttpConnect(session_, host_.c_str(), port_, 0);
  if (!connection_) return Fail();
  const std::wstring verb = QwConvertedText::WideFromAnsi(method ? method : "GET");
  request_ = calls.WinHttpOpenRequest(connection_, verb.c_str(), object_name_.c_str(), nullptr,
                                      WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                      IsSecure() ? WINHTTP_FLAG_SECURE : 0);
  if (!request_) return Fail();
  // A redirect is the answer: followed, it would send the file, or a GET in its place, elsewhere.
  DWORD features = WINHTTP_DISABLE_REDIRECTS;
  if (!calls.WinHttpSetOption || !calls.WinHttpSetOption(request_, WINHTTP_OPTION_DISABLE_FEATURE,
                                                         &features, sizeof features)) {
    return Fail();
  }
  const UniqueHandle file =
      QwOpenForReading(source, ReadSharing::kReadersOnly, FILE_ATTRIBUTE_NORMAL);
  if (!file) return Fail();
  const DWORD size = GetFileSize(file.Get(), nullptr);
  if (size == INVALID_FILE_SIZE) return Fail();
  if (!calls.WinHttpSendRequest(request_, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA,
                                0, size, 0)) {
    return Fail();
  }
  std::vector<char> piece(kBodyPiece);
  DWORD sent = 0;
  for (;;) {
    DWORD count = 0;
    if (!ReadFile(file.Get(), piece.data(), kBodyPiece, &count, nullptr)) return Fail();
    if (count == 0) break;
    for (DWORD written = 0; written < count;) {
      DWORD accepted = 0;
      if (!calls.WinHttpWriteData(request_, piece.data() + written, count - written, &accepted)) {
        return Fail();
      }
      written += accepted;
    }
    sent += count;
  }
  // A file that changed size while it was read would leave the body short of its announced length.
  if (sent != size) return ERROR_HANDLE_EOF;
  if (!calls.WinHttpReceiveResponse(request_, nullptr)) return Fail();
  return ERROR_SUCCESS;
}

DWORD QxWinHttpHelper::QueryHeader(const char* name, DWORD level, QxStr& text) {
  const auto query = Calls().WinHttpQueryHeaders;
  if (!query || !request_) return ERROR_INVALID_HANDLE;
  std::wstring wide_name;
  if (name) {
    level = WINHTTP_QUERY_CUSTOM;
    wide_name = QwConvertedText::WideFromAnsi(name);
  }
  std::vector<wchar_t> buffer(kHeaderBufferSize / sizeof(wchar_t));
  DWORD size = kHeaderBufferSize;
  const wchar_t* header = name ? wide_name.c_str() : WINHTTP_HEADER_NAME_BY_INDEX;
  if (!query(request_, level, header, buffer.data(), &size, WINHTTP_NO_HEADER_INDEX)) {
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return Fail();
    buffer.assign(size / sizeof(wchar_t) + 1, L'\0');
    if (!query(request_, level, header, buffer.data(), &size, WINHTTP_NO_HEADER_INDEX)) {
      return Fail();
    }
  }
  text = QwConvertedText::AnsiFromWide(std::wstring_view(buffer.data(), size / sizeof(wchar_t)));
  return ERROR_SUCCESS;
}

long QxWinHttpHelper::GetStatusCode() {
  QxStr text;
  return QueryHeader(nullptr, WINHTTP_QUERY_STATUS_CODE, text) == ERROR_SUCCESS ? ReadNumber(text)
                                                                                : -1;
}

DWORD QxWinHttpHelper::GetStatusText(QxStr& text) {
  return QueryHeader(nullptr, WINHTTP_QUERY_STATUS_TEXT, text);
}

DWORD QxWinHttpHelper::GetLocation(QxStr& text) {
  return QueryHeader(nullptr, WINHTTP_QUERY_LOCATION, text);
}

long QxWinHttpHelper::GetContentLength() {
  QxStr text;
  return QueryHeader(nullptr, WINHTTP_QUERY_CONTENT_LENGTH, text) == ERROR_SUCCESS
             ? ReadNumber(text)
             : -1;
}

long QxWinHttpHelper::ReadResponse(QxStr& text) {
  text.Empty();
  if (!request_ || !Calls().WinHttpReadData) return -1;
  const long length = GetContentLength();
  if (length <= 0) return length;
  // The server's word on the length only bounds the reads; memory follows what arrives.
  const std::size_t wanted = std::min<std::size_t>(length, kWinHttpResponseLimit);
  std::vector<char> piece(kBodyPiece);
  while (text.GetLength() < wanted) {
    DWORD count = 0;
    const DWORD ask =
        static_cast<DWORD>(std::min<std::size_t>(piece.size(), wanted - text.GetLength()));
    if (!Calls().WinHttpReadData(request_, piece.data(), ask, &count) || count == 0) break;
    text += std::string_view(piece.data(), count);
  }
  return length;
}

DWORD QxWinHttpHelper::Close() {
  const auto close = Calls().WinHttpCloseHandle;
  for (void** handle : {&request_, &connection_, &session_}) {
    if (*handle && close) close(*handle);
    *handle = nullptr;
  }
  host_.clear();
  url_path_.clear();
  object_name_.clear();
  return ERROR_SUCCESS;
}
