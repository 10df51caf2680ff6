// Expanding a bzip2 archive through libbzip2.
#include <bzlib.h>

#include <cstdint>
#include <cstdio>

#include "cross/util/archive/archive.h"
#include "cross/util/archive/archive_output.h"
#include "cross/util/base/handle.h"
#include "cross/util/diagnostics/errors.h"
#include "cross/util/files/file_limits.h"
#include "cross/util/files/file_reading.h"

namespace {

constexpr int kBufferSize = 4096;
constexpr int kQuiet = 0;
constexpr int kFast = 0;

// What stopped an expansion.
enum class Outcome { kWhole, kBroken, kTooLarge };

// Both files stay the caller's: closing the bzip2 reader doesn't close the stream under it.
Outcome Expand(std::FILE* input, std::FILE* output) {
  int status;
  BZFILE* archive = BZ2_bzReadOpen(&status, input, kQuiet, kFast, nullptr, 0);
  if (status != BZ_OK) return Outcome::kBroken;
  char buffer[kBufferSize];
  std::uint64_t written = 0;
  bool too_large = false;
  do {
    const int count = BZ2_bzRead(&status, archive, buffer, kBufferSize);
    // The read that reports the stream's end may also deliver the last bytes, so BZ_STREAM_END
    // goes on to the write below and ends the loop only afterwards.
    if (status != BZ_OK && status != BZ_STREAM_END) break;
    // A few kilobytes may hold gigabytes of one byte repeated.
    written += count;
    // Checked before the write, so the output never exceeds the limit, not even by one buffer.
    if (written > kMaxReportFileSize) {
      too_large = true;
      break;
    }
    if (std::fwrite(buffer, 1, count, output) != static_cast<std::size_t>(count)) {
      // The last block comes with BZ_STREAM_END, so without this a failed write of it would pass
      // for a whole stream.
      status = BZ_IO_ERROR;
      break;
    }
  } while (status == BZ_OK);
  // Only the stream's end is success: a stream that stops short is no archive.
  const bool whole = status == BZ_STREAM_END;
  // Closing overwrites the status, which is why the stream's end was noted first.
  BZ2_bzReadClose(&status, archive);
  if (too_large) return Outcome::kTooLarge;
  return whole && status == BZ_OK ? Outcome::kWhole : Outcome::kBroken;
}

Outcome ExpandInto(const QxStr& archive, ArchiveOutput& target) {
  if (!target) return Outcome::kBroken;
  const UniqueFile input = QwOpenStreamForReading(archive, ReadSharing::kReadersOnly);
  if (!input) return Outcome::kBroken;
  // Opening with "wb" empties an existing file, so the mark must come before it; an archive that
  // can't be opened has already returned and leaves the target alone.
  target.BeginWriting();
  UniqueFile output(std::fopen(target.GetPath().c_str(), "wb"));
  if (!output) return Outcome::kBroken;
  const Outcome outcome = Expand(input.Get(), output.Get());
  if (outcome != Outcome::kWhole) return outcome;
  // The last of the data may only be written now.
  return std::fclose(output.Detach()) == 0 && target.Finish() ? Outcome::kWhole : Outcome::kBroken;
}

}  // namespace

int QxBzip2ExpandFile(const QxStr& archive, const QxStr& output, bool through_temporary) {
  // Outlives the streams opened in ExpandInto, so the output is closed by the time a failed result
  // is deleted.
  ArchiveOutput target(output, through_temporary);
  switch (ExpandInto(archive, target)) {
    case Outcome::kWhole: return 1;
    case Outcome::kTooLarge:
      QxRaiseError(kErrArchiveTooLarge, archive,
                   static_cast<unsigned long>(kMaxReportFileMegabytes));
      return 0;
    case Outcome::kBroken: break;
  }
  QxRaiseError(kErrDecompress, archive);
  return 0;
}
