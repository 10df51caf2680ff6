#include "collect/sources/file_scan.h"

#include <functional>
#include <optional>

#include "cross/util/base/handle.h"
#include "cross/util/diagnostics/error_codes.h"
#include "cross/util/diagnostics/errors.h"
#include "cross/util/files/file_reading.h"
#include "cross/util/image/file_version.h"
#include "cross/util/paths/path.h"
#include "cross/util/paths/path_lookup.h"
#include "cross/util/system/os_version.h"
#include "cross/util/system/system_path_map.h"
#include "cross/util/text/multibyte.h"
#include "cross/util/text/wildcard.h"
#include "cross/util/textfiles/table_file.h"

namespace {

constexpr char kAllEntries[] = "*.*";
constexpr std::size_t kAllEntriesLength = sizeof(kAllEntries) - 1;
constexpr char kProgramEnding[] = ".exe";
constexpr char kNamesSeparator = ',';
constexpr std::size_t kMaxVersionText = 260;
// A time stamp's bias field when no bias was recorded.
constexpr unsigned long kNoBiasField = 0xffffffff;
constexpr int kNoon = 12;

bool IsDotEntry(const char* name) {
  return std::string_view(name) == kDot || std::string_view(name) == kDotDot;
}

bool TooLong(std::size_t length) {
  if (length <= kPathCapacity) return false;
  QxRaiseError(kErrBufferTooSmall);
  return true;
}

// The one depth-first walk behind both searches; they differ in how a level's directory is
// prepared, what room its search needs and which names they take.
class DirectoryWalk {
 public:
  using Prepare = std::function<QxStr(const QxStr& directory)>;
  using Accept = std::function<bool(std::string_view name)>;

  DirectoryWalk(std::vector<QxFoundFile>& found, bool recurse, std::size_t reserve, Prepare prepare,
                Accept accept)
      : found_(found),
        recurse_(recurse),
        reserve_(reserve),
        prepare_(std::move(prepare)),
        accept_(std::move(accept)) {}

  bool Walk(const QxStr& given) {
    const QxStr directory = prepare_(given);
    if (directory.IsEmpty()) return true;
    if (TooLong(directory.GetLength() + reserve_)) return false;

    const std::optional<FileIdentity> id = QwGetFileIdentity(directory);
    if (id) {
      for (const FileIdentity& ancestor : ancestors_) {
        if (ancestor == *id) return true;
      }
      ancestors_.push_back(*id);
    }
    const bool walked = WalkEntries(directory);
    if (id) ancestors_.pop_back();
    return walked;
  }

 private:
  bool WalkEntries(const QxStr& directory) {
    WIN32_FIND_DATAA data;
    const UniqueFind search(
        FindFirstFileA((QwPathAddBackslash(directory) + kAllEntries).c_str(), &data));
    if (!search) return true;

    bool complete = true;
    // Names from the listing are long names already, so the directory is made long once.
    std::optional<QxStr> long_directory;
    do {
      if (IsDotEntry(data.cFileName)) continue;
      const std::string_view name = data.cFileName;
      if (TooLong(directory.GetLength() + name.size() + 1)) {
        complete = false;
        continue;
      }
      if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        if (recurse_) complete = Walk(directory + name + kBackslash) && complete;
        continue;
      }
      if (!accept_(name)) continue;
      if (!long_directory) long_directory = QwExpandPath(directory, kPathCapacity);
      if (!long_directory || long_directory->GetLength() + name.size() >= kPathCapacity) {
        return false;
      }
      found_.push_back({*long_directory + name, data});
    } while (FindNextFileA(search.Get(), &data));
    return complete;
  }

  std::vector<QxFoundFile>& found_;
  const bool recurse_;
  const std::size_t reserve_;
  const Prepare prepare_;
  const Accept accept_;
  // By identity, so that a link back to an ancestor is recognised.
  std::vector<FileIdentity> ancestors_;
};

QxStr MapSystemDirectory(const QxStr& directory, bool to_sysnative) {
  if (to_sysnative && QwHasSysnative()) {
    return QwSystem32ToSysnative(directory, PathText::kSinglePath).value_or(directory);
  }
  return QwSysnativeToSystem32(directory, PathText::kSinglePath).value_or(directory);
}

// The ending search may turn "system32" into the one letter longer "sysnative".
std::size_t EndingReserve() {
  static const std::size_t reserve = kAllEntriesLength + (QwHasSysnative() ? 1 : 0);
  return reserve;
}

QxStr VersionText(const QxFileVersion& version, std::string_view name) {
  return QxStr(CutToLength(version.QueryValue(name).value_or(""), kMaxVersionText));
}

// Most files found are no images at all, and mapping each one costs far more than one read.
bool MayBeImage(const QxStr& path, std::uint64_t size) {
  if (size < sizeof(IMAGE_DOS_HEADER)) return false;
  const UniqueHandle file =
      QwOpenForReading(path, ReadSharing::kWithWriters, FILE_ATTRIBUTE_NORMAL);
  WORD signature = 0;
  DWORD read = 0;
  return !file || (ReadFile(file.Get(), &signature, sizeof(signature), &read, nullptr) &&
                   read == sizeof(signature) && signature == IMAGE_DOS_SIGNATURE);
}

void ReadVersion(const QxStr& path, QxFileRecord& record) {
  if (!MayBeImage(path, record.size)) return;
  const QxFileVersion version(path);
  const QxFixedVersion fixed = version.GetFixedVersion().value_or(QxFixedVersion{});
  record.file_version =
      QxStr::Format("%d.%d.%d.%d", HIWORD(fixed.most_significant), LOWORD(fixed.most_significant),
                    HIWORD(fixed.least_significant), LOWORD(fixed.least_significant));
  record.product_name = VersionText(version, "ProductName");
  record.product_version = VersionText(version, "ProductVersion");
  record.description = VersionText(version, "FileDescription");
  record.company = VersionText(version, "CompanyName");
}

void ReadListing(const WIN32_FIND_DATAA& data, QxFileRecord& record) {
  record.size = static_cast<std::uint64_t>(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
  record.modified_time = QxFormatModifiedTime(data.ftLastWriteTime);
  SYSTEMTIME utc;
  SYSTEMTIME local;
  if (FileTimeToSystemTime(&data.ftLastWriteTime, &utc) &&
      SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local)) {
    record.modified_time_formatted = QxFormatLocalTime(local);
  }
}

bool SplitPath(const QxStr& path, QxFileRecord& record) {
  const std::string_view text = CutToLength(path, kPathCapacity - 1);
  const std::size_t last = FindLastChar(text, '\\');
  if (last == kNotFound) return false;
  record.name = QxStr(text.substr(last + 1));
  record.directory = QxStr(text.substr(0, last + 1));
  return true;
}

// The properties of a file that a walk found, without asking the file system for its listing
// again.
bool ReadFoundFile(const QxFoundFile& file, QxFileRecord& record) {
  record = {};
  if (!SplitPath(file.path, record)) return false;
  ReadListing(file.data, record);
  ReadVersion(record.directory + record.name, record);
  return true;
}

// The properties of every file that a walk found.
void ReadFoundFiles(const std::vector<QxFoundFile>& found, std::vector<QxFileRecord>& records) {
  records.reserve(records.size() + found.size());
  for (const QxFoundFile& file : found) {
    QxFileRecord record;
    if (ReadFoundFile(file, record)) records.push_back(std::move(record));
  }
}

}  // namespace

QxStr QxFormatModifiedTime(const FILETIME& utc) {
  const unsigned long long time =
      static_cast<unsigned long long>(utc.dwHighDateTime) << 32 | utc.dwLowDateTime;
  return QxStr::Format("%016llx%03lx", time, kNoBiasField);
}

QxStr QxFormatLocalTime(const SYSTEMTIME& local) {
  const int hour = local.wHour % kNoon;
  return QxStr::Format("%d/%d/%d %02d:%02d %s", local.wMonth, local.wDay, local.wYear,
                       hour == 0 ? kNoon : hour, local.wMinute, local.wHour < kNoon ? "AM" : "PM");
}

bool QxGetFileProperties(const QxStr& path, QxFileRecord& record) {
  record = {};
  if (!SplitPath(path, record)) return false;
  const QxStr full = record.directory + record.name;
  WIN32_FIND_DATAA data;
  const UniqueFind search(FindFirstFileA(full.c_str(), &data));
  if (search) ReadListing(data, record);
  ReadVersion(full, record);
  return true;
}

bool QxWalkDirectory(const QxStr& directory, std::vector<QxFoundFile>& found,
                     const std::vector<QxStr>& patterns, bool recurse) {
  DirectoryWalk walk(
      found, recurse, kAllEntriesLength, [](const QxStr& level) { return level; },
      [&patterns](std::string_view name) {
        for (const QxStr& pattern : patterns) {
          if (QxWildcardMatch(name, pattern, Case::kIgnore)) return true;
        }
        return false;
      });
  return walk.Walk(directory);
}

bool QxFindFiles(const QxStr& directory, std::vector<QxFoundFile>& found,
                 const std::vector<QxStr>& endings, bool recurse, bool map_to_sysnative) {
  DirectoryWalk walk(
      found, recurse, EndingReserve(),
      [map_to_sysnative](const QxStr& level) {
        return MapSystemDirectory(level, map_to_sysnative);
      },
      [&endings](std::string_view name) {
        for (const QxStr& ending : endings) {
          if (QwEndsWithNoCase(name, ending)) return true;
        }
        return false;
      });
  return walk.Walk(directory);
}

bool QxScanFiles(const QxStr& directory, std::string_view names,
                 std::vector<QxFileRecord>& records) {
  std::vector<QxStr> patterns;
  const QxKVList fields = QxSplitToList(names, kNamesSeparator);
  for (const auto& [index, pattern] : fields) {
    patterns.emplace_back(CutToLength(pattern, kPathCapacity));
  }
  std::vector<QxFoundFile> found;
  QxWalkDirectory(directory, found, patterns, true);
  ReadFoundFiles(found, records);
  return true;
}

bool QxScanAllExe(const QxStr& directory, std::vector<QxFileRecord>& records,
                  bool map_to_sysnative) {
  std::vector<QxFoundFile> found;
  QxFindFiles(directory, found, {QxStr(kProgramEnding)}, true, map_to_sysnative);
  ReadFoundFiles(found, records);
  return true;
}
