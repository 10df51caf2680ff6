// File commands: the lines of a text file that match a pattern, files by name pattern, one file's
// properties, the programs of every drive, and the shortcuts of the Start menu.
#include <span>

#include "collect/sources/file_scan.h"
#include "collect/sources/shortcuts.h"
#include "collect/template/command_elements.h"
#include "collect/template/file_paths.h"
#include "collect/template/temp_parser.h"
#include "cross/util/folders/dir_macros.h"
#include "cross/util/folders/product_dirs.h"
#include "cross/util/paths/path.h"
#include "cross/util/text/multibyte.h"
#include "cross/util/text/string_util.h"
#include "cross/util/text/wildcard.h"
#include "cross/util/textfiles/table_file.h"
#include "cross/util/textfiles/text_file.h"
#include "resources/string_ids.h"

namespace {

constexpr char kFieldSeparator = '|';
constexpr char kLineNumberSeparator[] = ";";
constexpr char kLineFormat[] = "Line%d";
constexpr char kLines[] = "Lines";
constexpr char kText[] = "Text";
// One more than the longest piece of a line that counts as a line.
constexpr std::size_t kLineBuffer = 4097;
// What one scan keeps of the matching lines, so that a log of millions of them fills neither the
// host's memory nor the report. The cut is recorded on "Lines".
constexpr int kMaxKeptLines = 10'000;
constexpr unsigned long kMaxKeptBytes = 4 * 1024 * 1024;
constexpr char kErrorNoAttribute[] = "ErrorNo";
constexpr char kErrorMessageAttribute[] = "ErrorMessage";

constexpr char kFileNameAttribute[] = "FileName";
constexpr char kFilePathAttribute[] = "FilePath";
constexpr char kRegMapPathAttribute[] = "RegMapPath";
constexpr char kUploadAttribute[] = "Upload";
constexpr char kPropMaskAttribute[] = "PropMask";
constexpr char kTrue[] = "true";
constexpr char kEveryDrive[] = "*";
constexpr char kMacroMark = '%';

constexpr char kCimTypeUint64[] = "uint64";
constexpr char kCimTypeDateTime[] = "DateTime";
constexpr char kFileKey[] = "Filename";
constexpr char kExeKey[] = "ExeFilename";
constexpr char kExeDir[] = "ExeDir";
constexpr char kShortcutKey[] = "LnkDisplayName";
constexpr char kShortcutFolder[] = "LnkFolder";
constexpr char kShortcutDescription[] = "LnkDescription";

constexpr long kAllProperties = -1;
enum FileProperty : long {
  kPropFilename = 1,
  kPropFilePath = 2,
  kPropFileSize = 4,
  kPropFileVersion = 8,
  kPropDescription = 16,
  kPropProductName = 32,
  kPropProductVersion = 64,
  kPropCompany = 128,
  kPropModifiedTime = 256,
  kPropModifiedTimeFormatted = 512,
};

// One file specification of "ScanFile" or "FileProp".
struct FileSpec {
  QxStr name;
  QxStr path;
  QxStr registry_path;
  bool upload;
  QxStr mask;
};

FileSpec ReadFileSpec(const QwXMLNode& child) {
  return {child.GetAttribute(kFileNameAttribute), child.GetAttribute(kFilePathAttribute),
          child.GetAttribute(kRegMapPathAttribute),
          EqualsNoCase(child.GetAttribute(kUploadAttribute), kTrue),
          child.GetAttribute(kPropMaskAttribute)};
}

QxStr ExpandSystemMacros(const QxStr& path) {
  return QxStr(CutToLength(QwExpandDirMacros(path).value_or(path), kPathCapacity));
}

QxStr DirectoryFromRegistry(const QxStr& registry_path) {
  return QxQueryRegistryPath(registry_path).value_or(registry_path);
}

QxStr FieldOf(const QxKVList& fields, int index) {
  return fields.GetIndexedValue(index).value_or("");
}

QxStr ScanStrPath(const QxKVList& fields) {
  const QxStr name = FieldOf(fields, 0);
  const QxStr registry_path = FieldOf(fields, 3);
  if (registry_path.IsEmpty()) return name;
  QxStr directory = DirectoryFromRegistry(registry_path);
  if (!name.IsEmpty() && name[0] != '\\') directory = QwPathAddBackslash(directory);
  return directory + name;
}

struct FilePropertyName {
  long bit;
  QxStr name;
  QxStr type;
};

// Made once, so that the instances of a scan of many files share these texts rather than each
// copying its own. In the order of the values in QxAddFileProperties.
std::span<const FilePropertyName> FilePropertyNames() {
  static const FilePropertyName names[] = {
      {kPropFilename, "Filename", kCimTypeString},
      {kPropFilePath, "FilePath", kCimTypeString},
      {kPropFileSize, "FileSize", kCimTypeUint64},
      {kPropFileVersion, "FileVersion", kCimTypeString},
      {kPropDescription, "FileDescription", kCimTypeString},
      {kPropProductName, "ProductName", kCimTypeString},
      {kPropProductVersion, "ProductVersion", kCimTypeString},
      {kPropCompany, "CompanyName", kCimTypeString},
      {kPropModifiedTime, "FileModifiedTime", kCimTypeDateTime},
      {kPropModifiedTimeFormatted, "FileModifiedTimeFormated", kCimTypeDateTime},
  };
  return names;
}

const QxStr& FileKey() {
  static const QxStr key = kFileKey;
  return key;
}

void QxAddFileProperties(CKlTempParser& parser, QxCimInstance& instance, const QxFileRecord& record,
                         long mask) {
  const QxStr size = QxStr::Format("%llu", static_cast<unsigned long long>(record.size));
  const QxStr* const values[] = {
      &record.name,
      &record.directory,
      &size,
      &record.file_version,
      &record.description,
      &record.product_name,
      &record.product_version,
      &record.company,
      &record.modified_time,
      &record.modified_time_formatted,
  };
  const std::span<const FilePropertyName> names = FilePropertyNames();
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (!(mask & names[i].bit)) continue;
    parser.AddProperty(instance, names[i].name, {*values[i], names[i].type});
  }
}

void QxAddProgramProperties(CKlTempParser& parser, QxCimInstance& instance,
                            const QxFileRecord& record) {
  parser.AddProperty(instance, kExeKey, {record.name});
  parser.AddProperty(instance, kExeDir, {record.directory});
  QxAddFileProperties(
      parser, instance, record,
      kPropFileVersion | kPropDescription | kPropProductName | kPropProductVersion | kPropCompany);
}

}  // namespace

bool CKlTempParser::DoScanStrInFile(const QwXMLNode& element) {
  const QxCommandTarget target = QxReadCommandTarget(element);
  const QxKVList fields = QxSplitToList(QxScriptTextOf(element), kFieldSeparator);
  const QxStr pattern = FieldOf(fields, 1);
  const QxStr separator = FieldOf(fields, 2);

  Encoding encoding;
  const UniqueFile file = QwOpenTextFile(ExpandSystemMacros(ScanStrPath(fields)), "r", &encoding);
  if (!file) return false;

  QxCimInstance* instance = nullptr;
  QxStr line_numbers;
  QxStr text;
  int number = 0;
  int kept_lines = 0;
  unsigned long kept_bytes = 0;
  std::optional<int> cut_at;
  while (const std::optional<QxStr> line = QwReadTextLine(file.Get(), encoding, kLineBuffer)) {
    ++number;
    if (!QxWildcardMatch(*line, pattern, Case::kMatch)) continue;
    if (!instance) {
      instance =
          &NewInstance(summary_.hostName, target.name_space, target.class_name, target.class_name,
                       target.key_value.IsEmpty() ? target.class_name : target.key_value);
    }
    const QxStr bare = QxStr(QwStrTrim(QwStrTrim(*line, '\n'), '\r'));
    if (kept_lines == kMaxKeptLines || bare.GetLength() > kMaxKeptBytes - kept_bytes) {
      cut_at = number;
      break;
    }
    ++kept_lines;
    kept_bytes += bare.GetLength();
    if (!line_numbers.IsEmpty()) line_numbers += kLineNumberSeparator;
    line_numbers += QxStr::Format("%d", number);
    if (separator.IsEmpty()) {
      AddProperty(*instance, QxStr::Format(kLineFormat, number), {bare});
    } else {
      if (!text.IsEmpty()) text += separator;
      text += bare;
    }
  }
  if (!instance) return false;
  QxValueAttributes cut;
  if (cut_at) {
    cut = {{kErrorNoAttribute, QxStr::Format("%d", static_cast<int>(ERROR_MORE_DATA))},
           {kErrorMessageAttribute, QxStr::Format(QxStr::LoadString(IDS_SCAN_CUT).c_str(), *cut_at,
                                                  kMaxKeptLines, kMaxKeptBytes)}};
  }
  AddPropertyEx(*instance, kLines, {line_numbers}, cut);
  if (!separator.IsEmpty()) AddProperty(*instance, kText, {text});
  return true;
}

bool CKlTempParser::DoScanFile(const QwXMLNode& element) {
  const QxCommandTarget target = QxReadCommandTarget(element);
  for (QwXMLNode child = element.GetFirstChild(); child.IsValid();
       child = element.GetNextChild(child)) {
    const FileSpec spec = ReadFileSpec(child);
    if (spec.name.IsEmpty()) continue;
    const long mask = spec.mask.IsEmpty() ? kAllProperties : ParseLong(spec.mask);
    QxStr path = ExpandSystemMacros(QxRedirectSystemPath(spec.path, false));
    if (!spec.registry_path.IsEmpty()) path = DirectoryFromRegistry(spec.registry_path);

    std::vector<QxStr> directories;
    if (path == kEveryDrive) {
      for (QxSysInfo* drive = tree_.FindFirst(kSysInfoDrive); drive;
           drive = tree_.FindNext(kSysInfoDrive)) {
        directories.push_back(QxRedirectSystemPath(drive->GetName(), false));
      }
    } else {
      if (path.GetLength() >= 2 && path[0] == kMacroMark) {
        QxStr directory;
        // An unknown product directory names nothing to search, not the current drive's root.
        if (!QwGetDir(path.Slice(1, path.GetLength() - 1).View(), directory)) continue;
        path = directory;
      }
      directories.push_back(QxRedirectSystemPath(QwPathAddBackslash(path), false));
    }

    for (const QxStr& directory : directories) {
      std::vector<QxFileRecord> records;
      QxScanFiles(directory, spec.name, records);
      for (const QxFileRecord& record : records) {
        QxCimInstance& instance = NewInstance(summary_.hostName, target.name_space,
                                              target.class_name, FileKey(), record.name);
        QxAddFileProperties(*this, instance, record, mask);
        if (spec.upload) MarkForUpload(record.directory + record.name);
      }
    }
  }
  return true;
}

bool CKlTempParser::DoFileProp(const QwXMLNode& element) {
  const QxCommandTarget target = QxReadCommandTarget(element);
  for (QwXMLNode child = element.GetFirstChild(); child.IsValid();
       child = element.GetNextChild(child)) {
    const FileSpec spec = ReadFileSpec(child);
    if (spec.name.IsEmpty() || spec.path.IsEmpty()) continue;
    QxStr path =
        spec.registry_path.IsEmpty() ? spec.path : DirectoryFromRegistry(spec.registry_path);
    path = QxExpandProductDir(ExpandSystemMacros(path));
    const QxStr file = QxRedirectSystemPath(QwPathAddBackslash(path) + spec.name, false);
    QxFileRecord record;
    if (GetFileAttributesA(file.c_str()) == INVALID_FILE_ATTRIBUTES ||
        !QxGetFileProperties(file, record)) {
      continue;
    }
    QxCimInstance& instance = NewInstance(summary_.hostName, target.name_space, target.class_name,
                                          FileKey(), record.name);
    QxAddFileProperties(*this, instance, record, kAllProperties);
    if (spec.upload) MarkForUpload(record.directory + record.name);
  }
  return true;
}

bool CKlTempParser::DoScanAllExe(const QwXMLNode& element) {
  const QxCommandTarget target = QxReadCommandTarget(element);
  for (QxSysInfo* drive = tree_.FindFirst(kSysInfoDrive); drive;
       drive = tree_.FindNext(kSysInfoDrive)) {
    std::vector<QxFileRecord> records;
    QxScanAllExe(drive->GetName(), records, true);
    for (const QxFileRecord& record : records) {
      QxCimInstance& instance = NewInstance(summary_.hostName, target.name_space, target.class_name,
                                            kExeKey, record.name);
      QxAddProgramProperties(*this, instance, record);
    }
  }
  return true;
}

bool CKlTempParser::DoScanLnk(const QwXMLNode& element) {
  const QxCommandTarget target = QxReadCommandTarget(element);
  std::vector<QxLnkRecord> shortcuts;
  QxScanShortcuts(shortcuts);
  for (const QxLnkRecord& shortcut : shortcuts) {
    QxCimInstance& instance = NewInstance(summary_.hostName, target.name_space, target.class_name,
                                          kShortcutKey, shortcut.display_name);
    AddProperty(instance, kShortcutKey, {shortcut.display_name});
    AddProperty(instance, kShortcutFolder, {shortcut.folder});
    AddProperty(instance, kShortcutDescription, {shortcut.description});
    QxAddProgramProperties(*this, instance, shortcut.target);
  }
  return true;
}
