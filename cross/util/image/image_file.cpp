#include "cross/util/image/mapped_file.h"

#include <cstdint>
#include <limits>

QxMappedFile::QxMappedFile(const QxStr& path)
    : file_(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                        FILE_ATTRIBUTE_NORMAL, nullptr)) {
  LARGE_INTEGER size;
  if (!file_ || !GetFileSizeEx(file_.Get(), &size) || size.QuadPart == 0 ||
      static_cast<std::uint64_t>(size.QuadPart) > std::numeric_limits<std::size_t>::max()) {
    file_.Reset();
    return;
  }
  mapping_.Reset(CreateFileMappingA(file_.Get(), nullptr, PAGE_READONLY, 0, 0, nullptr));
  if (mapping_) view_.Reset(MapViewOfFile(mapping_.Get(), FILE_MAP_READ, 0, 0, 0));
  if (!view_) {
    mapping_.Reset();
    file_.Reset();
    return;
  }
  bytes_ = ByteReader(
      {static_cast<const std::uint8_t*>(view_.Get()), static_cast<std::size_t>(size.QuadPart)});
}
