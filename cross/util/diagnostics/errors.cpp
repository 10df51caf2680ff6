#include "cross/util/diagnostics/errors.h"

#include <lmerr.h>

#include <mutex>

#include "cross/util/base/critical_section.h"
#include "cross/util/base/handle.h"
#include "cross/util/base/scope_exit.h"
#include "cross/util/diagnostics/trace.h"
#include "cross/util/text/url_accounts.h"

namespace {

constexpr std::size_t kMaxErrors = 200;
constexpr DWORD kLastSocketError = WSANO_RECOVERY;
constexpr DWORD kLastNetworkError = 5798;

// Every trace line of a report opens with this.
QxStr Origin(const ErrorSite& site) {
  return QxStr::Format("%s(%u): [%lx]", site.where.file_name(), site.where.line(),
                       GetCurrentThreadId());
}

// Every record's text passes here, which leaves out the accounts of the URLs that it names.
const QxStr& Push(QxErrList& list, DWORD code, const QxStr& text) {
  list.push_back({code, QwHideUrlAccounts(text)});
  return list.back().text;
}

void QxPushSystemMessage(QxErrList& list, const ErrorSite& site, HMODULE module) {
  QxStr text = GetSystemMessage(site.code, module);
  if (text.IsEmpty()) text = QxStr::Format(QxStr::LoadString(IDS_UNKNOWN_ERROR).c_str(), site.code);
  QxTrace::TraceError(kTraceErrors, "%s Error: %s", Origin(site).c_str(),
                      Push(list, site.code, text).c_str());
}

void QxPushNetworkError(QxErrList& list, const ErrorSite& site) {
  QxPushSystemMessage(list, site, GetModuleHandleA("NETMSG"));
}

void QxPushSocketError(QxErrList& list, const ErrorSite& site) {
  const QxStr text = QxStr::LoadString(site.code);
  Push(list, site.code, "Socket Error: " + text);
  QxTrace::TraceError(kTraceErrors, "%s Socket Error: %ld - %s", Origin(site).c_str(), site.code,
                      text.c_str());
}

void PushFormatted(QxErrList& list, const ErrorSite& site, const QxStr& format, va_list arguments) {
  const QxStr text = format.IsEmpty()
                         ? QxStr::Format("Could not find message for error %ld.", site.code)
                         : QxStr::FormatV(format.c_str(), arguments);
  QxTrace::TraceError(kTraceErrors, "%s Error: %s (%ld)", Origin(site).c_str(),
                      Push(list, site.code, text).c_str(), site.code);
}

void PushCode(QxErrList& list, const ErrorSite& site, va_list arguments) {
  if (site.code >= WSABASEERR && site.code <= kLastSocketError) {
    QxPushSocketError(list, site);
  } else if (site.code >= NERR_BASE && site.code <= kLastNetworkError) {
    QxPushNetworkError(list, site);
  } else {
    PushFormatted(list, site, QxLoadErrorText(site.code), arguments);
  }
}

void Report(QxErrList& list, const auto& push) {
  const ScopeExit keep_last_error([code = GetLastError()] { SetLastError(code); });
  if (list.size() < kMaxErrors) push(list);
}

void ReportShared(const auto& push) {
  static CriticalSection lock;
  static QxErrList shared_errors;
  const std::scoped_lock guard(lock);
  Report(shared_errors, push);
}

}  // namespace

void error_detail::Raise(Kind kind, const ErrorSite* site, ...) {
  va_list arguments;
  va_start(arguments, site);
  const auto push_code = [&](QxErrList& list) { PushCode(list, *site, arguments); };
  const auto push_message = [&](QxErrList& list) {
    PushFormatted(list, *site, QxStr::LoadString(site->code), arguments);
  };
  switch (kind) {
    case Kind::kCode: Report(QxGetThreadErrors(), push_code); break;
    case Kind::kSharedCode: ReportShared(push_code); break;
    case Kind::kMessage: Report(QxGetThreadErrors(), push_message); break;
  }
  va_end(arguments);
}

void QxRaiseSystemError(ErrorSite code) {
  // A call that failed without setting a code must not be reported as "Success".
  if (code.code == ERROR_SUCCESS) code.code = ERROR_INTERNAL_ERROR;
  Report(QxGetThreadErrors(), [&](QxErrList& list) { QxPushSystemMessage(list, code, nullptr); });
}

QxStr QxLoadErrorText(DWORD code) {
  // The string table's ids have 16 bits: a larger one would wrap around to some other text.
  const bool own = code >= kOwnErrorBit && code - kOwnErrorBit <= MAXWORD - IDS_ERR_BASE;
  const QxStr text = own ? QxStr::LoadString(code - kOwnErrorBit + IDS_ERR_BASE) : QxStr();
  return text.IsEmpty() ? QxStr::LoadString(IDS_UNKNOWN) : text;
}

QxStr QxDescribeSystemError(DWORD code, HMODULE module) {
  QxStr text = GetSystemMessage(code, module);
  text.TrimRight('\n').TrimRight('\r');
  return text.IsEmpty()
             ? QxStr::Format(QxStr::LoadString(IDS_DETAIL_ERROR_CODE).c_str(), code)
             : QxStr::Format(QxStr::LoadString(IDS_DETAIL_ERROR).c_str(), code, text.c_str());
}

QxStr GetSystemMessage(DWORD code, HMODULE module) {
  const DWORD flags = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS |
                      FORMAT_MESSAGE_FROM_SYSTEM | (module ? FORMAT_MESSAGE_FROM_HMODULE : 0);
  UniqueLocal<char> text;
  FormatMessageA(flags, module, code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
                 reinterpret_cast<char*>(text.Put()), 0, nullptr);
  return text.Get();
}
