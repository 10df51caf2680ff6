// The system's temporary directory, and the empty files it makes there.
#pragma once

#include <optional>

#include "cross/util/text/qx_str.h"

inline constexpr char kTempFilePrefix[] = "_qx";
inline constexpr char kTempObjectPrefix[] = "_tf";

// An existing directory with a trailing "\", chosen once per context and made again if it went.
QxStr QwGetTempRoot();

// Makes a new empty file in the temporary root; records why when it can't.
std::optional<QxStr> QwGetTempFileName(const char* prefix = kTempFilePrefix);
// For saving a key/value file beside nothing in particular; empty when no file could be made.
QxStr QwNewSharedTempFileName();

// Makes its file at construction and deletes it at destruction, unless told to keep it.
class QwTempFile {
 public:
  explicit QwTempFile(const char* prefix = kTempObjectPrefix);
  QwTempFile(const QwTempFile&) = delete;
  QwTempFile& operator=(const QwTempFile&) = delete;
  ~QwTempFile();

  // Empty when no file could be made.
  const QxStr& GetPath() const { return path_; }
  void Keep() { delete_ = false; }

 private:
  QxStr path_;
  bool delete_ = true;
};
