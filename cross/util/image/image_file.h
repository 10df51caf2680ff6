// A file mapped read-only into memory, for the readers of executables. Every read of the view goes
// through its bounds-checked reader: the view is the file's size and no byte more.
#pragma once

#include "cross/util/system/win32.h"

#include "cross/util/system/bytes.h"
#include "cross/util/system/handle.h"
#include "cross/util/text/qx_str.h"

class QxMappedFile {
 public:
  explicit QxMappedFile(const QxStr& path);
  QxMappedFile(const QxMappedFile&) = delete;
  QxMappedFile& operator=(const QxMappedFile&) = delete;

  // False for a file that is missing, empty, unreadable or too large to map.
  bool IsOk() const { return static_cast<bool>(view_); }
  // The whole file; empty when it is not mapped.
  const ByteReader& GetBytes() const { return bytes_; }

 private:
  UniqueHandle file_;
  UniqueHandle mapping_;
  UniqueResource<const void*, UnmapViewOfFile> view_;
  ByteReader bytes_;
};
