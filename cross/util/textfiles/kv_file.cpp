#include "cross/util/textfiles/kv_file.h"

#include "cross/util/config/context.h"
#include "cross/util/diagnostics/errors.h"
#include "cross/util/folders/temp_file.h"
#include "cross/util/location/unc_object.h"
#include "cross/util/textfiles/text_lines.h"

namespace {

bool IsFile(const QxStr& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Writes the text into a temporary file and has the location take it from there.
bool WriteThrough(QxUncObject& location, std::string_view text) {
  const QwTempFile temporary(kTempFilePrefix);
  if (temporary.GetPath().IsEmpty()) return false;
  Encoding encoding = ZkcGetEncoding();
  UniqueFile file = QwOpenTextFile(temporary.GetPath(), "wb", &encoding);
  if (!file || QwWriteText(text, file.Get(), encoding) != text.size() ||
      !QxCloseWrittenFile(file)) {
    QxRaiseLastError();
    return false;
  }
  return location.PutLocalFile(temporary.GetPath());
}

}  // namespace

bool QxKvFile::Load(const QxStr& path) {
  Reset();
  loaded_ = false;
  const QxUncObjectPtr location(path);
  if (!location) return false;
  const std::optional<QxStr> local = location->GetLocalPath();
  if (!local || !IsFile(*local)) return false;
  Encoding encoding = Encoding::kAnsi;
  const UniqueFile file = QwOpenTextFile(*local, "rb", &encoding);
  if (!file) {
    QxRaiseLastError();
    return false;
  }
  // Comments go now, so that nothing that reads the stream ever sees one.
  while (const std::optional<QxStr> line = QxReadWholeLine(file.Get(), encoding)) {
    if (!line->View().starts_with(';')) Write(*line);
  }
  SetPosition(0);
  if (std::ferror(file.Get())) {
    QxRaiseSystemError(ERROR_READ_FAULT);
    return false;
  }
  loaded_ = true;
  return true;
}

bool QxKvFile::Save(const QxStr& path) {
  const QxUncObjectPtr location(path);
  if (location && GetText().empty()) return location->Delete();
  if (location && WriteThrough(*location.Get(), GetText())) return true;
  QxRaiseError(kErrWriteFile, path);
  return false;
}

std::optional<QxKVListMap> QxLoadKVListMap(const QxStr& path) {
  if (path.IsEmpty()) return std::nullopt;
  QxKvFile file(path);
  if (!file.IsLoaded()) return std::nullopt;
  QxKVListMap map;
  map.Read(file);
  return map;
}
