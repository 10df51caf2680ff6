// The output of an archive operation: a private file beside the final path that takes its place
// once it is whole, or the final path itself.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "cross/util/files/replacement_file.h"
#include "cross/util/text/qx_str.h"

// The prefix of the private file beside the final path.
inline constexpr char kArchiveOutputPrefix[] = "_tc";

class ArchiveOutput {
 public:
  ArchiveOutput(const QxStr& target, bool through_temporary);
  ArchiveOutput(const ArchiveOutput&) = delete;
  ArchiveOutput& operator=(const ArchiveOutput&) = delete;
  // What an unfinished operation wrote is deleted.
  ~ArchiveOutput();

  // False when the private file can't be made, as when the folder is missing, or when the target
  // is longer than a path may be.
  explicit operator bool() const { return !GetPath().IsEmpty(); }
  // Where to write.
  const QxStr& GetPath() const { return beside_ ? beside_->GetPath() : direct_; }

  // Written straight to the target, a failed result is deleted, but only once writing has begun:
  // a failure before that leaves what was there.
  void BeginWriting() { writing_ = true; }
  // Puts the result in place.
  bool Finish();

 private:
  std::optional<ReplacementFile> beside_;
  QxStr direct_;
  bool writing_ = false;
  bool finished_ = false;
};

// Where the name begins after the path's folder; 0 when it has none.
std::size_t QxFileNameStart(std::string_view path);
