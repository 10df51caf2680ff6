// Recognising the kind of an executable from its headers, without loading it.
#pragma once

#include "cross/util/base/win32.h"

#include <cstdint>
#include <optional>

#include "cross/util/image/image_file.h"

enum class QxExeType : DWORD { kNone = 0, kDos = 1, kNe = 2, kLe = 3, kLx = 4, kPe = 5 };

enum class QxExeState : DWORD {
  kExecutable = 0,
  kNotOpened = 1,
  // Not an executable of the kind asked for, or too small for one.
  kOtherKind = 2,
};

class QxExeImage : public QxImageFile {
 public:
  explicit QxExeImage(const QxStr& path);

  QxExeState GetState() const { return state_; }
  QxExeType GetType() const { return type_; }
  // The offset of the header that follows the DOS header; none for a plain DOS program.
  std::optional<std::uint32_t> GetNewHeaderOffset() const { return new_header_; }

 protected:
  void SetState(QxExeState state) { state_ = state; }

 private:
  QxExeState state_ = QxExeState::kNotOpened;
  QxExeType type_ = QxExeType::kNone;
  std::optional<std::uint32_t> new_header_;
};

// The string table's name of the kind: "DOS", "NE", "VXD", "LX", "PE" or "Invalid".
QxStr QxGetExeTypeName(QxExeType type);
