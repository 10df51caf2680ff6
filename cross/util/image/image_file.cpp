#include "cross/util/image/image_file.h"

#include <limits>

#include "cross/util/files/file_reading.h"

namespace {

// What one ReadFile call can be asked for.
constexpr std::uint64_t kMaxRead = std::numeric_limits<DWORD>::max();

}  // namespace

ImageFileCalls& QxImageFileCalls() {
  static ImageFileCalls calls;
  return calls;
}

QxImageFile::QxImageFile(const QxStr& path)
    : file_(QwOpenForReading(path, ReadSharing::kReadersOnly, FILE_ATTRIBUTE_NORMAL)) {
  LARGE_INTEGER size;
  if (!file_ || !GetFileSizeEx(file_.Get(), &size) || size.QuadPart <= 0) {
    file_.Reset();
    return;
  }
  size_ = static_cast<std::uint64_t>(size.QuadPart);
}

std::optional<Bytes> QxImageFile::ReadBytes(std::uint64_t offset, std::uint64_t size) const {
  if (size > kMaxRead || offset > size_ || size > size_ - offset) return std::nullopt;
  Bytes bytes(static_cast<std::size_t>(size));
  if (!ReadAt(offset, bytes.data(), bytes.size())) return std::nullopt;
  return bytes;
}

bool QxImageFile::ReadAt(std::uint64_t offset, void* buffer, std::size_t size) const {
  if (!file_ || offset > size_ || size > size_ - offset) return false;
  // The offset travels with the request, so no read depends on where the last one ended.
  OVERLAPPED at = {};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD read = 0;
  return QxImageFileCalls().read_file(file_.Get(), buffer, static_cast<DWORD>(size), &read, &at) &&
         read == size;
}
