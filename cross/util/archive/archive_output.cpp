/*
 * Directs a result either to a private file beside its target or to the target itself, and settles
 * in Finish or the destructor what is left on disk.
 */
#include "cross/util/archive/archive_output.h"

#include "cross/util/base/win32.h"

#include "cross/util/paths/path.h"

ArchiveOutput::ArchiveOutput(const QxStr& target, bool through_temporary) {
  if (through_temporary) {
    beside_.emplace(target, kArchiveOutputPrefix);
  } else if (!target.IsEmpty() && target.GetLength() < MAX_PATH) {
    direct_ = target;
  }
}

ArchiveOutput::~ArchiveOutput() {
  if (finished_ || direct_.IsEmpty() || !writing_) return;
  // The deletion may overwrite the thread's last error, which code running after this destructor
  // may still read.
  const DWORD last_error = GetLastError();
  DeleteFileA(direct_.c_str());
  SetLastError(last_error);
}

bool ArchiveOutput::Finish() {
  if (GetPath().IsEmpty()) return false;
  finished_ = !beside_ || beside_->Commit();
  return finished_;
}

std::size_t QxFileNameStart(std::string_view path) { return QwSplitFileName(path).folder.size(); }
