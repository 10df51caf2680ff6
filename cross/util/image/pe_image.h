// A 32-bit (PE32) or 64-bit (PE32+) Windows image, read through its headers: its data directories
// and the sections that place relative addresses in the file.
#pragma once

#include "cross/util/base/win32.h"

#include <cstdint>
#include <optional>

#include "cross/util/image/exe_image.h"

struct QxPeDataDirectory {
  std::uint32_t address;  // relative to the image
  std::uint32_t size;
  std::uint32_t offset;  // in the file
};

class QxPeImage : public QxExeImage {
 public:
  // An image of the other bitness, or no PE image at all, is of the other kind; the headers of one
  // of the other bitness are read all the same.
  QxPeImage(const QxStr& path, bool want_64_bit);

  bool IsValid() const { return GetState() == QxExeState::kExecutable && headers_; }
  // The offset of the "PE" signature; none unless the image is of type PE.
  std::optional<std::uint32_t> GetHeadersOffset() const { return headers_; }
  bool Is64Bit() const { return is_64_bit_; }

  static constexpr unsigned kResourceDirectory = IMAGE_DIRECTORY_ENTRY_RESOURCE;

  // In the layout of the image's own bitness. None when the index is past the sixteen directories,
  // when the directory is absent, or when it does not begin inside the file.
  std::optional<QxPeDataDirectory> GetDataDirectory(unsigned index) const;

  // None when no section holds the address.
  std::optional<std::uint32_t> RvaToFileOffset(std::uint32_t address) const;

 private:
  std::optional<std::uint32_t> headers_;
  bool is_64_bit_ = false;
};
