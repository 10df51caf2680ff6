#include "cross/util/archive/archive_output.h"

namespace {

constexpr char kTemporaryPrefix[] = "_tc";

// GetTempFileNameA adds its own name of up to 14 characters to the folder.
constexpr std::size_t kMaxTemporaryFolder = MAX_PATH - 14;

}  // namespace

ArchiveOutput::ArchiveOutput(const QxStr& target, bool through_temporary)
    : target_(target), temporary_(through_temporary) {
  if (target.IsEmpty() || target.GetLength() >= MAX_PATH) return;
  if (!temporary_) {
    path_ = target;
    return;
  }
  // Beside the target, so that the rename stays on one volume and can't fail half done.
  const std::size_t name_start = QxFileNameStart(target);
  const QxStr folder = name_start ? target.Slice(0, name_start) : QxStr(".\\");
  if (folder.GetLength() >= kMaxTemporaryFolder) return;
  char path[MAX_PATH];
  if (GetTempFileNameA(folder.c_str(), kTemporaryPrefix, 0, path)) path_ = path;
}

ArchiveOutput::~ArchiveOutput() {
  if (finished_ || path_.IsEmpty() || (!temporary_ && !writing_)) return;
  const DWORD last_error = GetLastError();
  DeleteFileA(path_.c_str());
  SetLastError(last_error);
}

bool ArchiveOutput::Finish() {
  if (path_.IsEmpty()) return false;
  finished_ = !temporary_ || MoveFileExA(path_.c_str(), target_.c_str(), MOVEFILE_REPLACE_EXISTING);
  return finished_;
}

std::size_t QxFileNameStart(std::string_view path) {
  const std::size_t separator = FindLastChar(path, '\\');
  return separator == kNotFound ? 0 : separator + 1;
}
