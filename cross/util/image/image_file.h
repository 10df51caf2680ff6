// A file opened for the readers of executables, which read only the few parts of it that they
// need. Each read goes to the file through ReadFile, so a disk or a share that fails mid-read
// gives no data, where the same failure in a mapped view would end the process.
#pragma once

#include "cross/util/base/win32.h"

#include <cstdint>
#include <optional>
#include <type_traits>

#include "cross/util/base/bytes.h"
#include "cross/util/base/handle.h"
#include "cross/util/text/qx_str.h"

// The read, in one place, so that a test can make it fail as a failing disk would.
struct ImageFileCalls {
  decltype(ReadFile)* read_file = ReadFile;
};
// Process-wide; changed only by a test.
ImageFileCalls& QxImageFileCalls();

class QxImageFile {
 public:
  explicit QxImageFile(const QxStr& path);
  QxImageFile(const QxImageFile&) = delete;
  QxImageFile& operator=(const QxImageFile&) = delete;

  // False for a file that is missing, empty or can't be opened for reading.
  bool IsOk() const { return static_cast<bool>(file_); }
  std::uint64_t GetSize() const { return size_; }

  // None unless the bytes lie wholly inside the file and could be read.
  template <class T>
  std::optional<T> Read(std::uint64_t offset) const {
    static_assert(std::is_trivially_copyable_v<T>);
    T value;
    if (!ReadAt(offset, &value, sizeof value)) return std::nullopt;
    return value;
  }
  std::optional<Bytes> ReadBytes(std::uint64_t offset, std::uint64_t size) const;

 private:
  bool ReadAt(std::uint64_t offset, void* buffer, std::size_t size) const;

  UniqueHandle file_;
  std::uint64_t size_ = 0;
};
