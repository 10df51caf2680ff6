// The agent's software catalogue: records of fifteen columns, kept in a table file that may live
// at any location, ordered by name and number.
#pragma once

#include "cross/util/base/win32.h"

#include <array>
#include <memory>
#include <set>
#include <string_view>
#include <variant>

#include "cross/util/keyvalue/kv_list.h"
#include "cross/util/text/file_time.h"
#include "cross/util/text/qx_str.h"

class QxSoftwareCatalog;

inline constexpr char kCatalogFileName[] = "software.cat";

// A column holds one of these, as the column's kind says.
using QxCatalogValue = std::variant<QxStr, long, unsigned long, QxFileTime>;

class QxCatalogEntry {
 public:
  static constexpr std::size_t kColumnCount = 15;
  // The columns that the catalogue itself looks at.
  static constexpr std::size_t kPathColumn = 0;
  static constexpr std::size_t kNameColumn = 1;  // the first ordering key, case ignored
  static constexpr std::size_t kTitleColumn = 6;
  static constexpr std::size_t kNumberColumn = 7;  // the second ordering key

  // Every column at its default; both times now.
  QxCatalogEntry();

  const QxCatalogValue& Get(std::size_t column) const { return columns_[column]; }
  // A value of another kind than the column's is refused.
  bool Set(std::size_t column, QxCatalogValue value);
  const QxStr& GetName() const { return std::get<QxStr>(columns_[kNameColumn]); }
  unsigned long GetNumber() const { return std::get<unsigned long>(columns_[kNumberColumn]); }

  const QxSoftwareCatalog* GetCatalog() const { return catalog_; }
  void SetCatalog(const QxSoftwareCatalog* catalog) { catalog_ = catalog; }

  // Columns missing from the row keep their defaults; an empty title becomes the base name of
  // the path, else "unknown". Always true.
  bool ReadColumns(const QxStr& record_key, const QxKVList& row);
  bool WriteColumns(QxKVList& row) const;

 private:
  const QxSoftwareCatalog* catalog_ = nullptr;
  std::array<QxCatalogValue, kColumnCount> columns_;
};

struct QxCatalogEntryLess {
  bool operator()(const std::unique_ptr<QxCatalogEntry>& a,
                  const std::unique_ptr<QxCatalogEntry>& b) const;
};

class QxSoftwareCatalog {
 public:
  using Entries = std::set<std::unique_ptr<QxCatalogEntry>, QxCatalogEntryLess>;

  // Reads the user's check mask.
  QxSoftwareCatalog();
  QxSoftwareCatalog(const QxSoftwareCatalog&) = delete;
  QxSoftwareCatalog& operator=(const QxSoftwareCatalog&) = delete;
  ~QxSoftwareCatalog() { Clear(); }

  void Clear() { entries_.clear(); }
  // False, freeing the entry, when an entry of the same name and number is held.
  bool Insert(std::unique_ptr<QxCatalogEntry> entry);

  // Loading adds to the entries held, and reports true even when nothing could be read. The
  // directory ends with its separator; without a file name the default one is read.
  bool Load(const QxStr& directory, const char* file_name = nullptr);
  // False for a path without a backslash.
  bool LoadFile(const QxStr& path);
  bool Save() { return WriteFile(directory_ + file_name_); }

  bool ReadFile(const QxStr& path);
  // Replaces the file at the location whole, or leaves it as it was. A text that holds the
  // separator or a line break would shift the columns of its row, so it fails the write.
  bool WriteFile(const QxStr& path) const;

  const Entries& GetEntries() const { return entries_; }
  DWORD GetCheckMask() const { return check_mask_; }
  bool IsLoaded() const { return loaded_; }

 private:
  Entries entries_;
  QxStr directory_;
  QxStr file_name_ = kCatalogFileName;
  // Nothing sets it; a protected catalogue is never written.
  bool write_protected_ = false;
  char separator_ = '|';
  DWORD check_mask_;
  bool loaded_ = false;
};
