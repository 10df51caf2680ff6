// Reporting errors: each report finds its text, goes on the thread's list and is traced. A list
// that holds 200 records drops further reports. Reporting keeps the thread's last error.
#pragma once

#include "cross/util/base/win32.h"

#include <concepts>
#include <source_location>

#include "cross/util/diagnostics/error_list.h"
#include "cross/util/text/qx_str.h"

// An error code or string id, with the place that reports it.
struct ErrorSite {
  ErrorSite(DWORD code, std::source_location where = std::source_location::current())
      : code(code), where(where) {}

  DWORD code;
  std::source_location where;
};

namespace error_detail {

enum class Kind { kCode, kSharedCode, kMessage };

void Raise(Kind kind, const ErrorSite* site, ...);

// The formats come from the string table, out of the compiler's sight, so only these may pass.
inline const char* Argument(const char* text) { return text ? text : ""; }
inline const char* Argument(const QxStr& text) { return text.c_str(); }
auto Argument(std::integral auto number) { return number; }

}  // namespace error_detail

// For one of the system's own codes, whose text takes the arguments, or a WinSock or network code.
void QxRaiseError(ErrorSite code, const auto&... arguments) {
  error_detail::Raise(error_detail::Kind::kCode, &code, error_detail::Argument(arguments)...);
}

// The same on the process-wide list, which only the trace shows.
void QxRaiseSharedError(ErrorSite code, const auto&... arguments) {
  error_detail::Raise(error_detail::Kind::kSharedCode, &code, error_detail::Argument(arguments)...);
}

// For an entry of the string table, whose id becomes the code.
void QxRaiseMessage(ErrorSite id, const auto&... arguments) {
  error_detail::Raise(error_detail::Kind::kMessage, &id, error_detail::Argument(arguments)...);
}

// For a Win32 code, with Windows' own text. Code 0 is recorded as ERROR_INTERNAL_ERROR.
void QxRaiseSystemError(ErrorSite code);
inline void QxRaiseLastError(std::source_location where = std::source_location::current()) {
  QxRaiseSystemError({GetLastError(), where});
}

// "error CODE: TEXT", with Windows' text for a code from `module` first and without its line end,
// for a text that says what a call met.
QxStr QxDescribeSystemError(DWORD code, HMODULE module = nullptr);

// The unformatted text of one of the system's own codes; "unknown" for any other.
QxStr QxLoadErrorText(DWORD code);

// Windows' text for a code, with its line end, from `module` first; empty when there is none.
QxStr GetSystemMessage(DWORD code, HMODULE module = nullptr);
