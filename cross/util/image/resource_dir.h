// The resource directory of a Windows image: a tree of type, name and language levels, whose
// offsets count from the root. Every offset is checked against the file, and the readers descend
// a fixed number of levels, so an entry that points back up the tree can't make them loop.
#pragma once

#include "cross/util/base/win32.h"

#include <cstdint>
#include <optional>

#include "cross/util/image/pe_image.h"

// One entry of a directory, with the data of its first language.
struct QxResourceEntry {
  std::uint32_t index;
  std::uint32_t name_or_id;
  // The offset in the file of the language's data entry; none when the entry has no such level.
  std::optional<std::uint64_t> data_entry;
};

class QxResourceDir {
 public:
  // None when the image has no resource directory, or when it is unreadable or has no entries.
  static std::optional<QxResourceDir> OpenRoot(const QxPeImage& image);

  std::uint32_t GetEntryCount() const { return named_count_ + id_count_; }

  // The offset in the file of the first entry with the id.
  std::optional<std::uint64_t> FindById(std::uint16_t id) const;
  std::optional<QxResourceDir> OpenSubdir(std::uint16_t id) const;

  // Moves to the next entry, named or numbered, from the first; at the end the cursor is reset and
  // the result is false.
  bool NextEntry(std::optional<QxResourceEntry>& cursor) const;

  // Up to `limit` bytes of the entry's data, which must lie whole within the file; none otherwise,
  // or when the file can't be read.
  std::optional<Bytes> GetData(const QxResourceEntry& entry, std::uint64_t limit) const;

 private:
  QxResourceDir(const QxPeImage& image, const QxPeDataDirectory& resources, std::uint64_t offset);
  // A directory's header as it is in the file; none when it is not wholly inside the file.
  static std::optional<QxResourceDir> Open(const QxPeImage& image,
                                           const QxPeDataDirectory& resources,
                                           std::uint64_t offset);
  std::uint64_t GetEntryOffset(std::uint32_t index) const;

  const QxPeImage* image_;
  QxPeDataDirectory resources_;
  std::uint64_t offset_;
  std::uint32_t named_count_ = 0;
  std::uint32_t id_count_ = 0;
};
