#include "cross/util/diagnostics/trace.h"

#include <cstring>

#include "cross/util/text/multibyte.h"
#include "cross/util/text/url_accounts.h"

namespace {

constexpr std::size_t kMaxLineLength = 511;

QxTrace::Options trace_options;

}  // namespace

void QxTrace::Configure(const Options& options) { trace_options = options; }

void QxTrace::TraceError(DWORD category, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  Output(kLevelError, category, format, arguments);
  va_end(arguments);
}

void QxTrace::TraceWarning(DWORD category, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  Output(kLevelWarning, category, format, arguments);
  va_end(arguments);
}

void QxTrace::TraceDetail(DWORD category, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  Output(kLevelDetail, category, format, arguments);
  va_end(arguments);
}

void QxTrace::Output(DWORD level, DWORD category, const char* format, va_list arguments) {
  if (!(trace_options.levels & level) || !(trace_options.categories & category)) return;
  const DWORD last_error = GetLastError();
  // The whole line loses its accounts before it is cut, so that a cut can't split one from its
  // "@" and let its start through.
  const QxStr whole = QwHideUrlAccounts(QxStr::FormatV(format, arguments));
  const std::string_view text = CutToLength(whole, kMaxLineLength);
  char line[kMaxLineLength + 1] = {};
  std::memcpy(line, text.data(), text.size());
  if (text.size() < kMaxLineLength && !text.ends_with('\n')) line[text.size()] = '\n';
  trace_options.write(line);
  SetLastError(last_error);
}
