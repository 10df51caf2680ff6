#include "cross/util/system/environment.h"

#include "cross/util/base/win32.h"

std::optional<QxStr> QwReadEnvironment(const char* name, std::size_t limit) {
  // The size asked first counts the terminator; the variable may change in between, so the read
  // is checked again.
  const DWORD size = GetEnvironmentVariableA(name, nullptr, 0);
  if (size <= 1 || size - 1 >= limit) return std::nullopt;
  QxStr value;
  const DWORD length = GetEnvironmentVariableA(name, value.GetBuffer(size), size);
  value.ReleaseBuffer(length < size ? length : 0);
  if (length == 0 || length >= size) return std::nullopt;
  return value;
}
