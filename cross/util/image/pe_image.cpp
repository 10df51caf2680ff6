#include "cross/util/image/pe_image.h"

#include <algorithm>
#include <cstddef>

namespace {

constexpr std::uint64_t kFileHeader = sizeof(DWORD);  // after the signature
constexpr std::uint64_t kOptionalHeader = kFileHeader + sizeof(IMAGE_FILE_HEADER);

}  // namespace

QxPeImage::QxPeImage(const QxStr& path, bool want_64_bit) : QxExeImage(path) {
  if (GetType() != QxExeType::kPe) {
    SetState(QxExeState::kOtherKind);
    return;
  }
  headers_ = GetNewHeaderOffset();
  const std::optional<WORD> magic = Read<WORD>(*headers_ + kOptionalHeader);
  if (magic == IMAGE_NT_OPTIONAL_HDR64_MAGIC) {
    is_64_bit_ = true;
  } else if (magic != IMAGE_NT_OPTIONAL_HDR32_MAGIC) {
    SetState(QxExeState::kOtherKind);
    return;
  }
  if (is_64_bit_ != want_64_bit) SetState(QxExeState::kOtherKind);
}

std::optional<QxPeDataDirectory> QxPeImage::GetDataDirectory(unsigned index) const {
  if (!headers_ || index >= IMAGE_NUMBEROF_DIRECTORY_ENTRIES) return std::nullopt;
  const std::size_t directories = is_64_bit_ ? offsetof(IMAGE_OPTIONAL_HEADER64, DataDirectory)
                                             : offsetof(IMAGE_OPTIONAL_HEADER32, DataDirectory);
  const std::optional<IMAGE_DATA_DIRECTORY> directory = Read<IMAGE_DATA_DIRECTORY>(
      *headers_ + kOptionalHeader + directories + index * sizeof(IMAGE_DATA_DIRECTORY));
  if (!directory || directory->VirtualAddress == 0) return std::nullopt;
  const std::optional<std::uint32_t> offset = RvaToFileOffset(directory->VirtualAddress);
  if (!offset || *offset >= GetSize()) return std::nullopt;
  return QxPeDataDirectory{directory->VirtualAddress, directory->Size, *offset};
}

std::optional<std::uint32_t> QxPeImage::RvaToFileOffset(std::uint32_t address) const {
  if (!headers_) return std::nullopt;
  const std::optional<IMAGE_FILE_HEADER> file = Read<IMAGE_FILE_HEADER>(*headers_ + kFileHeader);
  if (!file) return std::nullopt;
  const std::uint64_t table = *headers_ + kOptionalHeader + file->SizeOfOptionalHeader;
  for (std::uint64_t i = 0; i < file->NumberOfSections; ++i) {
    const std::optional<IMAGE_SECTION_HEADER> section =
        Read<IMAGE_SECTION_HEADER>(table + i * sizeof(IMAGE_SECTION_HEADER));
    if (!section) return std::nullopt;
    const std::uint64_t start = section->VirtualAddress;
    const std::uint64_t extent = std::min(section->SizeOfRawData, section->Misc.VirtualSize);
    if (start <= address && address < start + extent) {
      const std::uint64_t offset = section->PointerToRawData + (address - start);
      if (offset > UINT32_MAX) return std::nullopt;
      return static_cast<std::uint32_t>(offset);
    }
  }
  return std::nullopt;
}
