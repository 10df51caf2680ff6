#include "collect/machine/command_quote.h"

#include "cross/util/diagnostics/errors.h"
#include "cross/util/diagnostics/trace.h"

namespace {

constexpr unsigned char kFirstPrintable = 0x20;

}  // namespace

bool QxCanQuote(std::string_view value, CommandReader reader) {
  for (std::size_t i = 0; i < value.size(); i += CharLength(value, i)) {
    const unsigned char ch = static_cast<unsigned char>(value[i]);
    if (ch < kFirstPrintable || ch == '"') return false;
    if (reader == CommandReader::kShell && ch == '%') return false;
  }
  // Even a trail byte that looks like a backslash: a reader that goes by bytes would take it for
  // one before the closing quote.
  return !value.ends_with('\\');
}

std::optional<QxStr> QxQuote(std::string_view value, CommandReader reader) {
  if (!QxCanQuote(value, reader)) {
    QxTrace::TraceError(kTraceErrors, "Refused to quote %s", QxStr(value).c_str());
    QxRaiseSystemError(ERROR_BAD_ARGUMENTS);
    return std::nullopt;
  }
  QxStr quoted("\"");
  (quoted += value) += '"';
  return quoted;
}
