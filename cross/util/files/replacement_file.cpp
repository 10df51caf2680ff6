#include "cross/util/files/replacement_file.h"

#include "cross/util/base/win32.h"

#include <algorithm>
#include <cctype>

#include "cross/util/base/handle.h"
#include "cross/util/paths/path.h"
#include "cross/util/text/file_time.h"
#include "cross/util/text/multibyte.h"

namespace {

constexpr char kCurrentFolder[] = ".\\";

// GetTempFileNameA adds a name of up to 14 characters to the folder.
constexpr std::size_t kMaxPrivateFolder = MAX_PATH - 14;

// GetTempFileNameA names a file with its prefix, the hex digits of a number below 0x10000 and
// this extension.
constexpr std::size_t kMaxUniqueDigits = 4;
constexpr std::string_view kPrivateExtension = ".tmp";

bool IsPrivateName(std::string_view name, std::string_view prefix) {
  if (!QwStrStartsWith(name, prefix, Case::kIgnore) || !QwEndsWithNoCase(name, kPrivateExtension) ||
      name.size() < prefix.size() + kPrivateExtension.size()) {
    return false;
  }
  const std::string_view digits =
      name.substr(prefix.size(), name.size() - prefix.size() - kPrivateExtension.size());
  return !digits.empty() && digits.size() <= kMaxUniqueDigits &&
         std::all_of(digits.begin(), digits.end(),
                     [](char digit) { return std::isxdigit(static_cast<unsigned char>(digit)); });
}

std::uint64_t ToTicks(const FILETIME& time) {
  return QxFileTime(time, QxFileTime::kNoBias).ToInt64();
}

// Long enough for a reader to read a large report through, short enough for a page to wait.
constexpr DWORD kInUseWaitMs = 5000;
constexpr DWORD kInUseRetryMs = 10;

// Whether a rename over `target` failed only because the target is open elsewhere: Windows refuses
// to replace a file that has open handles, whatever they share.
bool IsInUse(const QxStr& target, DWORD error) {
  if (error == ERROR_SHARING_VIOLATION) return true;
  if (error != ERROR_ACCESS_DENIED) return false;
  const DWORD attributes = GetFileAttributesA(target.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) == 0;
}

// The writer may have left the file read-only.
void DeleteKeepingLastError(const QxStr& path) {
  const DWORD last_error = GetLastError();
  SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  DeleteFileA(path.c_str());
  SetLastError(last_error);
}

// FILETIME counts 100-nanosecond steps.
using FileTimeTicks = std::chrono::duration<std::uint64_t, std::ratio<1, 10'000'000>>;

}  // namespace

ReplacementFile::ReplacementFile(const QxStr& target, const char* prefix) : target_(target) {
  const std::string_view target_folder = QwSplitFileName(target).folder;
  const QxStr folder = target_folder.empty() ? QxStr(kCurrentFolder) : QxStr(target_folder);
  if (target.IsEmpty() || target.GetLength() >= MAX_PATH ||
      folder.GetLength() >= kMaxPrivateFolder) {
    SetLastError(target.IsEmpty() ? ERROR_INVALID_NAME : ERROR_FILENAME_EXCED_RANGE);
    return;
  }
  char path[MAX_PATH];
  if (GetTempFileNameA(folder.c_str(), prefix ? prefix : kReplacementFilePrefix, 0, path)) {
    path_ = path;
  }
}

ReplacementFile::~ReplacementFile() {
  if (!path_.IsEmpty()) DeleteKeepingLastError(path_);
}

bool ReplacementFile::Commit(ReadOnlyTarget read_only) {
  return Rename(MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH, read_only);
}

bool ReplacementFile::CommitIfAbsent() {
  return Rename(MOVEFILE_WRITE_THROUGH, ReadOnlyTarget::kRefuse);
}

bool ReplacementFile::Rename(DWORD flags, ReadOnlyTarget read_only) {
  if (path_.IsEmpty()) return false;
  const auto rename = [&] { return MoveFileExA(path_.c_str(), target_.c_str(), flags) != FALSE; };
  bool renamed = rename();
  // A read-only target refuses to be replaced until it is made writable.
  if (!renamed && read_only == ReadOnlyTarget::kReplace && GetLastError() == ERROR_ACCESS_DENIED &&
      SetFileAttributesA(target_.c_str(), FILE_ATTRIBUTE_NORMAL)) {
    renamed = rename();
  }
  // A target that another program has open refuses too, but only while it reads it.
  for (DWORD waited = 0; !renamed && IsInUse(target_, GetLastError()) && waited < kInUseWaitMs;
       waited += kInUseRetryMs) {
    Sleep(kInUseRetryMs);
    renamed = rename();
  }
  if (!renamed) DeleteKeepingLastError(path_);
  path_.Empty();
  return renamed;
}

bool QwReplaceFileWith(const QxStr& target, const std::function<bool(const QxStr&)>& write) {
  ReplacementFile file(target);
  return file && write(file.GetPath()) && file.Commit(ReadOnlyTarget::kReplace);
}

std::vector<QxStr> QwFindStaleTempFiles(const QxStr& folder, const char* prefix,
                                        std::chrono::seconds min_age) {
  std::vector<QxStr> names;
  WIN32_FIND_DATAA found;
  const UniqueFind find(
      FindFirstFileA((folder + prefix + "*" + kPrivateExtension).c_str(), &found));
  if (!find) return names;
  QxFileTime now_time;
  now_time.SetNow();
  const std::uint64_t now = now_time.ToInt64();
  const std::uint64_t min_ticks = std::chrono::duration_cast<FileTimeTicks>(min_age).count();
  do {
    if (!IsPrivateName(found.cFileName, prefix)) continue;
    const std::uint64_t touched =
        std::max(ToTicks(found.ftLastWriteTime), ToTicks(found.ftCreationTime));
    if (touched <= now && now - touched >= min_ticks) names.emplace_back(found.cFileName);
  } while (FindNextFileA(find.Get(), &found));
  return names;
}

void QwRemoveStaleReplacementFiles(const QxStr& folder, const char* prefix,
                                   std::chrono::seconds min_age) {
  for (const QxStr& name : QwFindStaleTempFiles(folder, prefix, min_age)) {
    // A directory of that name is no private file.
    DeleteFileA((folder + name).c_str());
  }
}
