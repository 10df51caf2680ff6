#include "cross/util/location/remote_object.h"

#include "cross/util/files/file_utils.h"
#include "cross/util/folders/temp_file.h"

namespace {

constexpr char kPassingPrefix[] = "_sh";

// A failed download may have taken its file with it already.
void DeleteIfPresent(const QxStr& path) {
  if (GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES) {
    QwDeleteFile(path);
  }
}

}  // namespace

QxRemoteObject::~QxRemoteObject() {
  if (!temporary_copy_.IsEmpty()) DeleteIfPresent(temporary_copy_);
}

std::optional<QxStr> QxRemoteObject::GetLocalPath() {
  if (!temporary_copy_.IsEmpty()) return temporary_copy_;
  const std::optional<QxStr> copy = QwGetTempFileName(kTempFilePrefix);
  if (!copy) return std::nullopt;
  if (!GetLocalFile(*copy)) {
    DeleteIfPresent(*copy);
    return std::nullopt;
  }
  temporary_copy_ = *copy;
  return temporary_copy_;
}

bool QxRemoteObject::CopyToLocation(const QxStr& target) {
  const QxUncObjectPtr destination(target);
  if (!destination) return false;
  const QwTempFile passing(kPassingPrefix);
  return !passing.GetPath().IsEmpty() && GetLocalFile(passing.GetPath()) &&
         destination->PutLocalFile(passing.GetPath());
}
