#include "cross/util/image/file_version.h"

QxFileVersion::QxFileVersion(const QxStr& path) {
  version_.emplace(path, /*want_64_bit=*/false);
  is_64_bit_ = version_->IsImage64Bit();
  if (is_64_bit_) {
    version_.reset();
    version64_.emplace(path, /*want_64_bit=*/true);
  }
  ok_ = GetReader()->IsOk();
}

const QxVersionInfo* QxFileVersion::GetReader() const {
  const std::optional<QxVersionInfo>& reader = is_64_bit_ ? version64_ : version_;
  return reader ? &*reader : nullptr;
}

std::optional<QxStr> QxFileVersion::QueryValue(std::string_view name) const {
  return IsOpen() ? GetReader()->QueryValue(name) : std::nullopt;
}

std::optional<QxFixedVersion> QxFileVersion::GetFixedVersion() const {
  return IsOpen() ? GetReader()->GetFixedVersion() : std::nullopt;
}
