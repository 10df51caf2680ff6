#include "cross/util/diagnostics/trace.h"

#include <cstdio>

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
  char line[kMaxLineLength + 1] = {};
  std::vsnprintf(line, sizeof line, format, arguments);
  const std::string_view text = line;
  if (text.size() < kMaxLineLength && !text.ends_with('\n')) line[text.size()] = '\n';
  trace_options.write(line);
  SetLastError(last_error);
}
