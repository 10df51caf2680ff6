#include "collect/sysinfo/memory_info.h"

#include <cstdlib>

#include "cross/util/base/dynamic_library.h"
#include "cross/util/config/reg_key.h"
#include "cross/util/folders/dir_macros.h"
#include "cross/util/system/os_version.h"
#include "cross/util/text/string_util.h"

namespace {

constexpr int kBytesToMb = 20;
constexpr std::size_t kMaxPagingFiles = MAX_PATH;
constexpr char kMemoryManagementKey[] =
    "System\\CurrentControlSet\\Control\\Session Manager\\Memory Management";
constexpr char kWin98PagingFiles[] = "WIN386.swp %HOMEDRIVE%\\WIN386.swp %WINDIR%WIN386.swp";

// Looked up once per process, and only where Windows may have it.
decltype(GlobalMemoryStatusEx)* GetMemoryStatusEx() {
  static const auto entry = [] {
    static const DynamicLibrary kernel = DynamicLibrary::LoadSystem("KERNEL32.DLL");
    return QwIsWin2000(/*or_later=*/true)
               ? kernel.Find<decltype(GlobalMemoryStatusEx)>("GlobalMemoryStatusEx")
               : nullptr;
  }();
  return entry;
}

std::optional<QxStr> ReadPagingFiles() {
  if (QwIsNT()) {
    const RegKey key = RegKey::Open(HKEY_LOCAL_MACHINE, kMemoryManagementKey, KEY_QUERY_VALUE);
    if (!key) return std::nullopt;
    const std::optional<RegValue> value = key.Read("PagingFiles", kMaxPagingFiles);
    if (!value) return QxStr();
    return QxStr(reinterpret_cast<const char*>(value->data.data()), value->data.size());
  }
  if (QwGetOsVersionCached() == kOsWin98) {
    return QwExpandDirMacros(kWin98PagingFiles).value_or(QxStr());
  }
  return std::nullopt;
}

std::uint64_t ToMb(std::uint64_t bytes) { return bytes >> kBytesToMb; }

}  // namespace

DWORD QxMemoryLoad(std::uint64_t total_mb, std::uint64_t available_mb) {
  // Windows can report more memory available than there is, as Wine does for a 32-bit program.
  if (total_mb == 0 || available_mb > total_mb) return 0;
  return static_cast<DWORD>((total_mb - available_mb) * 100 / total_mb);
}

void QxAddPagingFiles(std::string_view multi_string, QxMemoryFields& fields) {
  for (const std::string_view entry : SplitText(multi_string, '\0')) {
    if (entry.empty()) break;
    const std::vector<std::string_view> words = SplitText(entry, ' ');
    if (!fields.page_file_location.IsEmpty()) fields.page_file_location += ';';
    fields.page_file_location += words[0];
    if (words.size() > 1) fields.page_file_initial_mb += std::atoi(QxStr(words[1]).c_str());
    if (words.size() > 2) fields.page_file_max_mb += std::atoi(QxStr(words[2]).c_str());
  }
}

QxKVList QxPublishMemoryValues(QxMemoryFields& fields, bool win98) {
  QxKVList values;
  const auto add = [&values](const char* key, std::uint64_t number) {
    values.AddValue(key, QxStr::Format("%lld", static_cast<long long>(number)));
  };
  add("TotalPhysicalMemory", fields.total_physical_mb);
  add("AvailablePhysicalMemory", fields.available_physical_mb);
  values.AddLong("MemoryLoad", static_cast<long>(fields.load_percent));
  if (fields.page_file_location.IsEmpty()) return values;
  if (win98) fields.page_file_max_mb = fields.total_page_file_mb;
  add("PageFileInitialSize", fields.page_file_initial_mb);
  add("PageFileMaxSize", fields.page_file_max_mb);
  add("TotalVirtual", fields.total_page_file_mb);
  add("AvailableVirtual", fields.available_page_file_mb);
  values.AddValue("PageFileLocation", fields.page_file_location);
  return values;
}

bool QxSysMemoryInfo::Collect() {
  if (const auto memory_status_ex = GetMemoryStatusEx()) {
    MEMORYSTATUSEX status = {};
    status.dwLength = sizeof status;
    if (memory_status_ex(&status)) {
      fields_.total_physical_mb = ToMb(status.ullTotalPhys);
      fields_.available_physical_mb = ToMb(status.ullAvailPhys);
      fields_.total_page_file_mb = ToMb(status.ullTotalPageFile);
      fields_.available_page_file_mb = ToMb(status.ullAvailPageFile);
    }
  } else {
    MEMORYSTATUS status = {};
    status.dwLength = sizeof status;
    GlobalMemoryStatus(&status);
    fields_.total_physical_mb = ToMb(status.dwTotalPhys);
    fields_.available_physical_mb = ToMb(status.dwAvailPhys);
    fields_.total_page_file_mb = ToMb(status.dwTotalPageFile);
    fields_.available_page_file_mb = ToMb(status.dwAvailPageFile);
  }
  fields_.load_percent = QxMemoryLoad(fields_.total_physical_mb, fields_.available_physical_mb);
  // The page files are added up, so each collection counts them afresh.
  fields_.page_file_location = {};
  fields_.page_file_initial_mb = 0;
  fields_.page_file_max_mb = 0;
  if (const std::optional<QxStr> paging_files = ReadPagingFiles()) {
    QxAddPagingFiles(*paging_files, fields_);
  }
  if (fields_.page_file_max_mb == 0) {
    fields_.page_file_max_mb = fields_.total_page_file_mb - fields_.available_physical_mb;
  }
  return QxSysInfo::Collect();
}

void QxSysMemoryInfo::PublishValues() {
  const bool win98 = QwGetOsVersionCached() == kOsWin98;
  SetAllValues(QxPublishMemoryValues(fields_, win98));
  QxSysInfo::PublishValues();
}

bool QxSysMemoryInfo::Load(const QxStr& name, const QxKVListMap& sections) {
  const QxSectionReader reader(*this, FindSection(name, sections));
  if (!reader.Require("TotalPhysicalMemory", fields_.total_physical_mb) ||
      !reader.Require("AvailablePhysicalMemory", fields_.available_physical_mb) ||
      !reader.Require("MemoryLoad", fields_.load_percent)) {
    return false;
  }
  reader.Take("TotalVirtual", fields_.total_page_file_mb);
  reader.Take("AvailableVirtual", fields_.available_page_file_mb);
  reader.Take("PageFileInitialSize", fields_.page_file_initial_mb);
  reader.Take("PageFileMaxSize", fields_.page_file_max_mb);
  reader.Take("PageFileLocation", fields_.page_file_location);
  PublishValues();
  return true;
}
