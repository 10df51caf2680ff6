// Expanding a bzip2 archive through libbzip2.
#include <bzlib.h>

#include <cstdio>

#include "cross/util/archive/archive.h"
#include "cross/util/archive/archive_output.h"
#include "cross/util/base/handle.h"
#include "cross/util/diagnostics/errors.h"
#include "cross/util/files/file_reading.h"

namespace {

constexpr int kBufferSize = 4096;
constexpr int kQuiet = 0;
constexpr int kFast = 0;

bool Expand(std::FILE* input, std::FILE* output) {
  int status;
  BZFILE* archive = BZ2_bzReadOpen(&status, input, kQuiet, kFast, nullptr, 0);
  if (status != BZ_OK) return false;
  char buffer[kBufferSize];
  do {
    const int count = BZ2_bzRead(&status, archive, buffer, kBufferSize);
    if (status != BZ_OK && status != BZ_STREAM_END) break;
    if (std::fwrite(buffer, 1, count, output) != static_cast<std::size_t>(count)) {
      status = BZ_IO_ERROR;
      break;
    }
  } while (status == BZ_OK);
  // Only the stream's end is success: a stream that stops short is no archive.
  const bool whole = status == BZ_STREAM_END;
  BZ2_bzReadClose(&status, archive);
  return whole && status == BZ_OK;
}

bool ExpandInto(const QxStr& archive, ArchiveOutput& target) {
  if (!target) return false;
  const UniqueFile input = QwOpenStreamForReading(archive, ReadSharing::kReadersOnly);
  if (!input) return false;
  target.BeginWriting();
  UniqueFile output(std::fopen(target.GetPath().c_str(), "wb"));
  if (!output || !Expand(input.Get(), output.Get())) return false;
  // The last of the data may only be written now.
  return std::fclose(output.Detach()) == 0 && target.Finish();
}

}  // namespace

int QxBzip2ExpandFile(const QxStr& archive, const QxStr& output, bool through_temporary) {
  ArchiveOutput target(output, through_temporary);
  if (ExpandInto(archive, target)) return 1;
  QxRaiseError(kErrDecompress, archive);
  return 0;
}
