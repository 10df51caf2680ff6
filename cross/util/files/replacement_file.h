// Output built under a private name beside its target and renamed over the target once it is
// whole, so that a reader never sees half a file and a failure leaves the old target as it was.
#pragma once

#include "cross/util/base/win32.h"

#include <chrono>
#include <functional>
#include <vector>

#include "cross/util/text/qx_str.h"

inline constexpr char kReplacementFilePrefix[] = "_qw";

// Whether a read-only target is made writable so that it can be replaced.
enum class ReadOnlyTarget { kRefuse, kReplace };

class ReplacementFile {
 public:
  // Makes the private file, empty, in the target's folder (the current one when the target names
  // none), so that the rename stays on one volume.
  explicit ReplacementFile(const QxStr& target, const char* prefix = kReplacementFilePrefix);
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;
  // The private file goes unless it was committed; the thread's last error stays as it was.
  ~ReplacementFile();

  // False when the private file can't be made, as when the folder is missing, or when the target
  // is longer than a path may be.
  explicit operator bool() const { return !path_.IsEmpty(); }
  // Where to write; the writer must have closed it before the commit.
  const QxStr& GetPath() const { return path_; }

  // Renames the private file over the target, waiting briefly while another program has the target
  // open. On failure the private file is deleted at once and the target is left alone;
  // GetLastError tells why.
  bool Commit(ReadOnlyTarget read_only = ReadOnlyTarget::kRefuse);
  // Renames the private file to the target unless a file is there already, which stays as it is;
  // otherwise as Commit.
  bool CommitIfAbsent();

 private:
  bool Rename(DWORD flags, ReadOnlyTarget read_only);

  QxStr target_;
  QxStr path_;
};

// Has `write` fill the private file beside `target`, then commits it over a target that may be
// read-only. Reports nothing: the last error tells why it failed.
bool QwReplaceFileWith(const QxStr& target, const std::function<bool(const QxStr&)>& write);

// The names of the files in `folder` (ending in a separator) that GetTempFileNameA made with
// `prefix`, known by their form: the prefix, up to four hex digits and ".tmp". Only those that
// nothing has written for `min_age` count, so that a write still under way elsewhere keeps its own.
std::vector<QxStr> QwFindStaleTempFiles(const QxStr& folder, const char* prefix,
                                        std::chrono::seconds min_age);

// Deletes the private files of `prefix` that a writer ended before its commit left in `folder`.
void QwRemoveStaleReplacementFiles(const QxStr& folder, const char* prefix,
                                   std::chrono::seconds min_age);
