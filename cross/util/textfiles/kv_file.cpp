#include "cross/util/textfiles/kv_file.h"

#include <functional>

#include "cross/util/config/context.h"
#include "cross/util/diagnostics/errors.h"
#include "cross/util/folders/temp_file.h"
#include "cross/util/location/unc_object.h"
#include "cross/util/text/multibyte.h"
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

// Hands each line but the comments, with its line end, to `take`, until that gives false. False
// when the file can't be read; a location that names no file fails without an error record.
bool ReadLines(const QxStr& path, const std::function<bool(const QxStr& line)>& take) {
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
  while (const std::optional<QxStr> line = QxReadWholeLine(file.Get(), encoding)) {
    if (!line->View().starts_with(';') && !take(*line)) return true;
  }
  if (std::ferror(file.Get())) {
    QxRaiseSystemError(ERROR_READ_FAULT);
    return false;
  }
  return true;
}

}  // namespace

bool QxKvFile::Load(const QxStr& path) {
  Reset();
  // Comments go now, so that nothing that reads the stream ever sees one.
  loaded_ = ReadLines(path, [&](const QxStr& line) {
    Write(line);
    return true;
  });
  SetPosition(0);
  return loaded_;
}

bool QxKvFile::Save(const QxStr& path) {
  const QxUncObjectPtr location(path);
  if (location && GetText().empty()) return location->Delete();
  if (location && WriteThrough(*location.Get(), GetText())) return true;
  QxRaiseError(kErrWriteFile, path);
  return false;
}

std::optional<QxKVList> QxLoadKVSection(const QxStr& path, std::string_view section) {
  if (path.IsEmpty()) return std::nullopt;
  // As QxKVListMap::Read goes: after a header, a line that is no header starts the section's
  // list, which runs to the next line that the list's own reader takes for a header.
  QxStream lines;
  bool in_list = false;
  bool in_section = false;
  bool seen = false;
  const bool read = ReadLines(path, [&](const QxStr& line) {
    if (in_list && !QxTrimTrailingSpace(line).starts_with('[')) {
      if (in_section) lines.Write(line);
      return true;
    }
    in_list = false;
    if (QxIsSectionHeader(line)) {
      // Of two sections with one name the first stays, so the rest of the file doesn't matter.
      if (in_section) return false;
      in_section = !seen && EqualsNoCase(QxSectionName(line), section);
      seen = in_section;
      return true;
    }
    in_list = true;
    if (in_section) lines.Write(line);
    return true;
  });
  if (!read) return std::nullopt;
  lines.SetPosition(0);
  QxKVList values;
  values.Read(lines);
  return values;
}

std::optional<QxKVListMap> QxLoadKVListMap(const QxStr& path) {
  if (path.IsEmpty()) return std::nullopt;
  QxKvFile file(path);
  if (!file.IsLoaded()) return std::nullopt;
  QxKVListMap map;
  map.Read(file);
  return map;
}
