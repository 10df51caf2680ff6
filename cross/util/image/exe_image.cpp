#include "cross/util/image/exe_image.h"

#include <string_view>

#include "resources/string_ids.h"

namespace {

constexpr std::size_t kDosHeaderSize = 64;
constexpr std::uint16_t kDosSignature = 0x5A4D;  // "MZ"
constexpr std::uint64_t kRelocationTableOffset = 0x18;
constexpr std::uint64_t kNewHeaderOffset = 0x3C;
// A relocation table inside the DOS header's own 64 bytes leaves no room for a new header.
constexpr std::uint16_t kFirstNewHeaderRelocation = 0x40;

constexpr std::uint16_t Signature(char first, char second) {
  return static_cast<std::uint8_t>(first) | static_cast<std::uint8_t>(second) << 8;
}

}  // namespace

QxExeImage::QxExeImage(const QxStr& path) : QxImageFile(path) {
  if (!IsOk()) return;
  state_ = QxExeState::kOtherKind;
  if (GetSize() < kDosHeaderSize || Read<std::uint16_t>(0) != kDosSignature) return;

  state_ = QxExeState::kExecutable;
  if (Read<std::uint16_t>(kRelocationTableOffset) < kFirstNewHeaderRelocation) {
    type_ = QxExeType::kDos;
    return;
  }
  new_header_ = Read<std::uint32_t>(kNewHeaderOffset);
  const std::optional<std::uint16_t> signature = Read<std::uint16_t>(*new_header_);
  if (!signature) return;
  switch (*signature) {
    case Signature('N', 'E'): type_ = QxExeType::kNe; break;
    case Signature('L', 'E'): type_ = QxExeType::kLe; break;
    case Signature('L', 'X'): type_ = QxExeType::kLx; break;
    case Signature('P', 'E'):
      if (Read<std::uint16_t>(*new_header_ + 2) == 0) type_ = QxExeType::kPe;
      break;
  }
}

QxStr QxGetExeTypeName(QxExeType type) {
  switch (type) {
    case QxExeType::kDos: return QxStr::LoadString(IDS_EXE_DOS);
    case QxExeType::kNe: return QxStr::LoadString(IDS_EXE_NE);
    case QxExeType::kLe: return QxStr::LoadString(IDS_EXE_VXD);
    case QxExeType::kLx: return QxStr::LoadString(IDS_EXE_LX);
    case QxExeType::kPe: return QxStr::LoadString(IDS_EXE_PE);
    default: return QxStr::LoadString(IDS_EXE_INVALID);
  }
}
