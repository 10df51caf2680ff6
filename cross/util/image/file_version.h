// The version of an image file of either bitness.
#pragma once

#include <optional>
#include <string_view>

#include "cross/util/image/version_info.h"

class QxFileVersion {
 public:
  explicit QxFileVersion(const QxStr& path);

  bool IsOk() const { return ok_; }
  // Until the reader of the image's bitness is freed.
  bool IsOpen() const { return ok_ && GetReader(); }
  bool Is64Bit() const { return is_64_bit_; }

  std::optional<QxStr> QueryValue(std::string_view name) const;
  std::optional<QxFixedVersion> GetFixedVersion() const;

  // Let go of the image early.
  void FreeVersionInfo() { version_.reset(); }
  void FreeVersionInfo64() { version64_.reset(); }

 private:
  // The reader of the image's bitness.
  const QxVersionInfo* GetReader() const;

  bool is_64_bit_ = false;
  bool ok_ = false;
  std::optional<QxVersionInfo> version_;
  std::optional<QxVersionInfo64> version64_;
};
