#include "cross/util/image/resource_dir.h"

#include <algorithm>

namespace {

// In an entry's offset: the entry is a directory, not data.
constexpr std::uint32_t kSubdirectoryBit = IMAGE_RESOURCE_DATA_IS_DIRECTORY;

}  // namespace

QxResourceDir::QxResourceDir(const QxPeImage& image, const QxPeDataDirectory& resources,
                             std::uint64_t offset)
    : image_(&image), resources_(resources), offset_(offset) {}

std::optional<QxResourceDir> QxResourceDir::Open(const QxPeImage& image,
                                                 const QxPeDataDirectory& resources,
                                                 std::uint64_t offset) {
  const std::optional<IMAGE_RESOURCE_DIRECTORY> header =
      image.Read<IMAGE_RESOURCE_DIRECTORY>(offset);
  if (!header) return std::nullopt;
  QxResourceDir directory(image, resources, offset);
  directory.named_count_ = header->NumberOfNamedEntries;
  directory.id_count_ = header->NumberOfIdEntries;
  return directory;
}

std::optional<QxResourceDir> QxResourceDir::OpenRoot(const QxPeImage& image) {
  const std::optional<QxPeDataDirectory> resources =
      image.GetDataDirectory(QxPeImage::kResourceDirectory);
  if (!resources) return std::nullopt;
  std::optional<QxResourceDir> root = Open(image, *resources, resources->offset);
  if (!root || root->GetEntryCount() == 0) return std::nullopt;
  return root;
}

std::uint64_t QxResourceDir::GetEntryOffset(std::uint32_t index) const {
  return offset_ + sizeof(IMAGE_RESOURCE_DIRECTORY) +
         std::uint64_t{index} * sizeof(IMAGE_RESOURCE_DIRECTORY_ENTRY);
}

std::optional<std::uint64_t> QxResourceDir::FindById(std::uint16_t id) const {
  for (std::uint32_t index = named_count_; index < GetEntryCount(); ++index) {
    const std::uint64_t offset = GetEntryOffset(index);
    const std::optional<IMAGE_RESOURCE_DIRECTORY_ENTRY> entry =
        image_->Read<IMAGE_RESOURCE_DIRECTORY_ENTRY>(offset);
    if (!entry) return std::nullopt;
    if (static_cast<std::uint16_t>(entry->Name) == id) return offset;
  }
  return std::nullopt;
}

std::optional<QxResourceDir> QxResourceDir::OpenSubdir(std::uint16_t id) const {
  const std::optional<std::uint64_t> offset = FindById(id);
  if (!offset) return std::nullopt;
  // Read again from the file, which may fail this time.
  const std::optional<IMAGE_RESOURCE_DIRECTORY_ENTRY> entry =
      image_->Read<IMAGE_RESOURCE_DIRECTORY_ENTRY>(*offset);
  if (!entry) return std::nullopt;
  return Open(*image_, resources_, resources_.offset + (entry->OffsetToData & ~kSubdirectoryBit));
}

bool QxResourceDir::NextEntry(std::optional<QxResourceEntry>& cursor) const {
  const std::uint32_t index = cursor ? cursor->index + 1 : 0;
  const std::optional<IMAGE_RESOURCE_DIRECTORY_ENTRY> entry =
      index < GetEntryCount() ? image_->Read<IMAGE_RESOURCE_DIRECTORY_ENTRY>(GetEntryOffset(index))
                              : std::nullopt;
  if (!entry) {
    cursor.reset();
    return false;
  }
  cursor = QxResourceEntry{index, entry->Name, std::nullopt};
  if (!(entry->OffsetToData & kSubdirectoryBit)) return true;
  // The first entry of the language level, when it leads to data rather than further down.
  const std::optional<QxResourceDir> languages =
      Open(*image_, resources_, resources_.offset + (entry->OffsetToData & ~kSubdirectoryBit));
  if (!languages || languages->GetEntryCount() == 0) return true;
  const std::optional<IMAGE_RESOURCE_DIRECTORY_ENTRY> language =
      image_->Read<IMAGE_RESOURCE_DIRECTORY_ENTRY>(languages->GetEntryOffset(0));
  if (language && !(language->OffsetToData & kSubdirectoryBit)) {
    cursor->data_entry = resources_.offset + language->OffsetToData;
  }
  return true;
}

std::optional<Bytes> QxResourceDir::GetData(const QxResourceEntry& entry,
                                            std::uint64_t limit) const {
  if (!entry.data_entry) return std::nullopt;
  const std::optional<IMAGE_RESOURCE_DATA_ENTRY> data =
      image_->Read<IMAGE_RESOURCE_DATA_ENTRY>(*entry.data_entry);
  if (!data) return std::nullopt;
  // Data inside the resource directory is placed from the root; any other through the sections.
  std::optional<std::uint64_t> offset;
  const std::uint64_t start = resources_.address;
  if (start <= data->OffsetToData && data->OffsetToData < start + resources_.size) {
    offset = resources_.offset + (data->OffsetToData - start);
  } else {
    offset = image_->RvaToFileOffset(data->OffsetToData);
  }
  if (!offset || *offset > image_->GetSize() || data->Size > image_->GetSize() - *offset) {
    return std::nullopt;
  }
  return image_->ReadBytes(*offset, std::min<std::uint64_t>(data->Size, limit));
}
