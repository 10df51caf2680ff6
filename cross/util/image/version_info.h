// The version resource of an image or of a loaded module: its fixed file version and the strings
// of its StringFileInfo, read without loading the image and without Windows' version library.
#pragma once

#include "cross/util/base/win32.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "cross/util/image/pe_image.h"

// One block of a version resource: a header with its key, a value, and blocks below it.
struct QxVersionBlock {
  // None when the block's header or key does not lie within the resource.
  static std::optional<QxVersionBlock> Read(const ByteReader& resource, std::uint64_t offset);

  // The header with its key, padded to 32 bits.
  std::uint64_t GetHeaderSize() const;
  std::uint64_t GetValueOffset() const { return offset + GetHeaderSize(); }
  std::uint64_t GetEnd() const { return offset + length; }
  // Where the block that follows this one begins.
  std::uint64_t GetNext() const;

  std::uint64_t offset;
  std::uint16_t length;
  std::uint16_t value_length;
  std::uint16_t type;
  std::wstring key;
};

struct QxFixedVersion {
  DWORD most_significant;
  DWORD least_significant;
  DWORD target_os;
};

class QxVersionInfo {
 public:
  // The module's version resource; a null handle is the program that started the process.
  explicit QxVersionInfo(HMODULE module);
  // An image of the other bitness is recognised as such, and read no further.
  QxVersionInfo(const QxStr& path, bool want_64_bit);
  QxVersionInfo(const QxVersionInfo&) = delete;
  QxVersionInfo& operator=(const QxVersionInfo&) = delete;

  bool IsOk() const { return !block_.GetBytes().empty(); }
  bool IsImage64Bit() const { return image_64_bit_; }

  std::optional<QxFixedVersion> GetFixedVersion() const;
  // The first string of that name, in whatever language, that has a value.
  std::optional<QxStr> QueryValue(std::string_view name) const;

 private:
  std::optional<QxVersionBlock> ReadRoot() const;

  std::unique_ptr<QxPeImage> image_;
  // An image's resource is read out of the file; a module's stays where it is loaded.
  Bytes image_block_;
  ByteReader block_;
  bool image_64_bit_ = false;
};

// One reader serves both layouts: it follows the image's own.
using QxVersionInfo64 = QxVersionInfo;
