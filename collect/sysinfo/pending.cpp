#include "collect/sysinfo/pending.h"

std::optional<QxStr> sysinfo_pending::ExpandDirMacros(std::string_view text) {
  const QxStr source(text);
  QxStr expanded;
  const DWORD length =
      ExpandEnvironmentStringsA(source.c_str(), expanded.GetBuffer(MAX_PATH), MAX_PATH);
  if (length == 0 || length > MAX_PATH) return std::nullopt;
  expanded.ReleaseBuffer();
  return expanded;
}
