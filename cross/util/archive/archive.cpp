/*
 * Tells an archive's kind from its first four bytes and hands expansion to the matching expander.
 * The kind is worked out afresh on each call, and the handle used for it is closed before the
 * expander opens the file again.
 */
#include "cross/util/archive/archive.h"

#include <array>
#include <string_view>

#include "cross/util/base/handle.h"
#include "cross/util/files/file_reading.h"

namespace {

constexpr std::string_view kCabinetMagic = "MSCF";
constexpr std::string_view kBzip2Magic = "BZh";
constexpr std::string_view kZipMagic = "PK";
constexpr DWORD kMagicSize = 4;

}  // namespace

QxArchiveType QxArchiveGetType(const QxStr& path) {
  const UniqueHandle file =
      QwOpenForReading(path, ReadSharing::kReadersOnly, FILE_ATTRIBUTE_NORMAL);
  std::array<char, kMagicSize> bytes;
  DWORD count = 0;
  // Reading near the end of a file succeeds with a smaller count, so a three-byte file holding
  // "BZh" passes ReadFile and is turned away by the count.
  if (!file || !ReadFile(file.Get(), bytes.data(), kMagicSize, &count, nullptr) ||
      count < kMagicSize) {
    return QxArchiveType::kUnknown;
  }
  const std::string_view magic(bytes.data(), kMagicSize);
  if (magic.starts_with(kCabinetMagic)) return QxArchiveType::kCabinet;
  if (magic.starts_with(kBzip2Magic)) return QxArchiveType::kBzip2;
  if (magic.starts_with(kZipMagic)) return QxArchiveType::kZip;
  return QxArchiveType::kUnknown;
}

int QxArchiveExpand(const QxStr& archive, const QxStr& output, bool through_temporary) {
  switch (QxArchiveGetType(archive)) {
    case QxArchiveType::kCabinet: return QxCabExpandFile(archive, output, through_temporary);
    case QxArchiveType::kBzip2: return QxBzip2ExpandFile(archive, output, through_temporary);
    default: return 0;
  }
}
