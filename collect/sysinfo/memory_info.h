// Physical memory, its load, and the page files.
#pragma once

#include <string_view>

#include "collect/sysinfo/sys_info.h"

struct QxMemoryFields {
  std::uint64_t total_physical_mb = 0;
  std::uint64_t available_physical_mb = 0;
  DWORD load_percent = 0;
  std::uint64_t page_file_initial_mb = 0;
  std::uint64_t page_file_max_mb = 0;
  std::uint64_t available_page_file_mb = 0;
  std::uint64_t total_page_file_mb = 0;
  QxStr page_file_location;
};

// The memory in use, in percent of the physical memory; 0 when none is in use or there is none.
DWORD QxMemoryLoad(std::uint64_t total_mb, std::uint64_t available_mb);
// Adds the page files of "PagingFiles": each string, up to the first empty one, holds a path, an
// initial size and a maximum size, separated by blanks.
void QxAddPagingFiles(std::string_view multi_string, QxMemoryFields& fields);
// The page-file sizes and location come only with a location. Windows 98 reports its whole page
// file as the maximum, which publishing records in the fields.
QxKVList QxPublishMemoryValues(QxMemoryFields& fields, bool win98);

class QxSysMemoryInfo : public QxSysInfo {
 public:
  QxSysMemoryInfo() : QxSysInfo("Memory", kSysInfoMemory) {}

  bool Collect() override;
  void PublishValues() override;
  bool Load(const QxStr& name, const QxKVListMap& sections) override;

  const QxMemoryFields& GetFields() const { return fields_; }

 private:
  QxMemoryFields fields_;
};
