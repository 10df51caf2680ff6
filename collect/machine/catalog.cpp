#include "collect/machine/catalog.h"

#include "cross/util/config/settings.h"
#include "cross/util/diagnostics/errors.h"
#include "cross/util/folders/temp_file.h"
#include "cross/util/location/unc_object.h"
#include "cross/util/paths/path.h"
#include "cross/util/textfiles/table_file.h"

namespace {

constexpr char kTableName[] = "RI";
constexpr unsigned long kTableNumber = 2;
constexpr char kFactorySection[] = "Qor Factory";
constexpr char kCheckMaskValue[] = "CheckMask";
constexpr DWORD kNoCheckMask = 0x80000000;
constexpr char kUnknownTitle[] = "unknown";
constexpr char kTempPrefix[] = "_sh";
constexpr char kRowKeyFormat[] = "%05d";

QxFileTime Now() {
  QxFileTime now;
  now.SetNow();
  return now;
}

// Each column's kind is that of its default.
std::array<QxCatalogValue, QxCatalogEntry::kColumnCount> DefaultColumns() {
  return {QxStr(), QxStr(), QxStr(), QxStr(), 0L, 0L,          QxStr(), 0UL,
          Now(),   Now(),   QxStr(), 0L,      5L, 0x4000002DL, 0L};
}

bool HoldsLineBreaker(const QxCatalogValue& value, char separator) {
  const QxStr* text = std::get_if<QxStr>(&value);
  return text && (text->Find(separator) != kNotFound || text->Find('\n') != kNotFound ||
                  text->Find('\r') != kNotFound);
}

}  // namespace

QxCatalogEntry::QxCatalogEntry() : columns_(DefaultColumns()) {}

bool QxCatalogEntry::Set(std::size_t column, QxCatalogValue value) {
  if (column >= kColumnCount || value.index() != columns_[column].index()) return false;
  columns_[column] = std::move(value);
  return true;
}

bool QxCatalogEntry::ReadColumns(const QxStr& /*record_key*/, const QxKVList& row) {
  for (std::size_t column = 0; column < kColumnCount; ++column) {
    const int index = static_cast<int>(column);
    std::visit(
        [&]<class T>(T& value) {
          if constexpr (std::is_same_v<T, QxStr>) {
            if (const std::optional<QxStr> text = row.GetIndexedValue(index)) value = *text;
          } else if constexpr (std::is_same_v<T, QxFileTime>) {
            const std::optional<QxStr> text = row.GetIndexedValue(index);
            value = text ? QxFileTime(text->View()) : Now();
          } else if (const std::optional<long> number = row.GetIndexedLong(index)) {
            // Read as signed, so that an unsigned column takes the number back however written.
            value = static_cast<T>(*number);
          }
        },
        columns_[column]);
  }
  QxStr& title = std::get<QxStr>(columns_[kTitleColumn]);
  if (title.IsEmpty()) title = QwSplitLocation(std::get<QxStr>(columns_[kPathColumn])).file;
  if (title.IsEmpty()) title = kUnknownTitle;
  return true;
}

bool QxCatalogEntry::WriteColumns(QxKVList& row) const {
  for (std::size_t column = 0; column < kColumnCount; ++column) {
    const int index = static_cast<int>(column);
    std::visit(
        [&]<class T>(const T& value) {
          if constexpr (std::is_same_v<T, QxStr>) {
            row.AddIndexedValue(index, value);
          } else if constexpr (std::is_same_v<T, QxFileTime>) {
            row.AddIndexedValue(index, value.Format());
          } else if constexpr (std::is_same_v<T, long>) {
            row.AddIndexedLong(index, value);
          } else {
            row.AddIndexedULong(index, value);
          }
        },
        columns_[column]);
  }
  return true;
}

bool QxCatalogEntryLess::operator()(const std::unique_ptr<QxCatalogEntry>& a,
                                    const std::unique_ptr<QxCatalogEntry>& b) const {
  const int names = a->GetName().CompareNoCase(b->GetName());
  return names != 0 ? names < 0 : a->GetNumber() < b->GetNumber();
}

QxSoftwareCatalog::QxSoftwareCatalog() {
  if (QwGetUserSettingsDword(kFactorySection, kCheckMaskValue, check_mask_) != ERROR_SUCCESS) {
    check_mask_ = kNoCheckMask;
  }
}

bool QxSoftwareCatalog::Insert(std::unique_ptr<QxCatalogEntry> entry) {
  return entries_.insert(std::move(entry)).second;
}

bool QxSoftwareCatalog::Load(const QxStr& directory, const char* file_name) {
  directory_ = directory;
  file_name_ = file_name ? file_name : kCatalogFileName;
  ReadFile(directory_ + file_name_);
  loaded_ = true;
  return true;
}

bool QxSoftwareCatalog::LoadFile(const QxStr& path) {
  const std::size_t backslash = path.ReverseFind('\\');
  if (backslash == kNotFound) return false;
  directory_ = path.Slice(0, backslash + 1);
  file_name_ = path.Slice(backslash + 1, path.GetLength());
  ReadFile(path);
  loaded_ = true;
  return true;
}

bool QxSoftwareCatalog::ReadFile(const QxStr& path) {
  QxUncObjectPtr location(path);
  if (!location) return true;
  const std::optional<QxStr> local = location->GetLocalPath();
  if (!local) return true;
  QxKVListMap table;
  if (!QxReadTableFile(*local, separator_, table, kTableName)) return true;
  for (const auto& [key, row] : table) {
    auto entry = std::make_unique<QxCatalogEntry>();
    entry->ReadColumns(key, row);
    entry->SetCatalog(this);
    Insert(std::move(entry));
  }
  return true;
}

bool QxSoftwareCatalog::WriteFile(const QxStr& path) const {
  if (write_protected_) return false;
  QxKVListMap table;
  int row_number = 0;
  for (const std::unique_ptr<QxCatalogEntry>& entry : entries_) {
    for (std::size_t column = 0; column < QxCatalogEntry::kColumnCount; ++column) {
      if (HoldsLineBreaker(entry->Get(column), separator_)) {
        QxRaiseSystemError(ERROR_INVALID_DATA);
        return false;
      }
    }
    entry->WriteColumns(table[QxStr::Format(kRowKeyFormat, row_number++)]);
  }
  const QwTempFile temp(kTempPrefix);
  if (temp.GetPath().IsEmpty() || !QxWriteTableFile(temp.GetPath(), separator_, table,
                                                    QxTableHeader{kTableName, kTableNumber})) {
    return false;
  }
  QxUncObjectPtr location(path);
  return location && location->PutLocalFile(temp.GetPath());
}
