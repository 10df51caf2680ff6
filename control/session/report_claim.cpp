#include "control/session/report_claim.h"

#include "cross/util/diagnostics/errors.h"

namespace {

constexpr char kLockSuffix[] = ".lock";

// Longer than packing a large report takes, short enough for a page to wait.
constexpr DWORD kBusyWaitMs = 5000;
constexpr DWORD kBusyRetryMs = 10;

// Every spelling of a report's file meets at one lock: its long name, in its own folder.
QxStr LockPathOf(const QxStr& path) {
  char long_path[MAX_PATH];
  const DWORD length = GetLongPathNameA(path.c_str(), long_path, MAX_PATH);
  return (length > 0 && length < MAX_PATH ? QxStr(long_path) : path) + kLockSuffix;
}

// The claims read the lock and share it with one another; a control alone asks to delete it and
// shares it with none, so each kind keeps the other out.
HANDLE OpenShared(const QxStr& lock_path) {
  return CreateFileA(lock_path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                     FILE_ATTRIBUTE_HIDDEN, nullptr);
}

HANDLE OpenAlone(const QxStr& lock_path) {
  return CreateFileA(lock_path.c_str(), GENERIC_READ | DELETE, 0, nullptr, OPEN_ALWAYS,
                     FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
}

}  // namespace

std::optional<ReportClaim> ReportClaim::Take(const QxStr& path) {
  const QxStr lock_path = LockPathOf(path);
  for (DWORD waited = 0;; waited += kBusyRetryMs) {
    UniqueHandle lock(OpenShared(lock_path));
    if (lock) return ReportClaim(lock_path, std::move(lock));
    if (GetLastError() != ERROR_SHARING_VIOLATION) return ReportClaim(QxStr(), UniqueHandle());
    if (waited >= kBusyWaitMs) break;
    Sleep(kBusyRetryMs);
  }
  QxRaiseMessage(IDS_REPORT_BUSY, path);
  return std::nullopt;
}

bool ReportClaim::End(const std::function<void()>& alone) {
  if (!lock_) return false;
  lock_.Reset();
  // Alone, this control removes the lock when it lets go: nobody else has it open.
  const UniqueHandle only(OpenAlone(lock_path_));
  if (!only) return false;
  if (alone) alone();
  return true;
}
