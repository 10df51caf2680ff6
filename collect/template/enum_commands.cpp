// Enumeration commands over the collected facts: the drives, running applications, environment
// variables and printers of the machine, an instance for each.
#include "collect/template/enum_commands.h"

#include "collect/sources/wmi_query.h"
#include "collect/template/command_elements.h"
#include "collect/template/file_paths.h"
#include "collect/template/temp_parser.h"
#include "cross/util/image/file_version.h"
#include "cross/util/paths/path.h"
#include "cross/util/system/os_version.h"
#include "cross/util/text/multibyte.h"

namespace {

constexpr char kCimTypeUint64[] = "uint64";
constexpr char kDriveName[] = "DriveName";
constexpr char kFreeToUserKey[] = "FreeSpaceAvailableToUser";
constexpr char kFreeSpaceProperty[] = "TotalFreeSpace";
constexpr char kCapacity[] = "TotalCapacity";
constexpr char kApplication[] = "Application";
constexpr char kAppPath[] = "AppPath";
constexpr char kPid[] = "PID";
constexpr char kProductName[] = "ProductName";
constexpr char kProductVersion[] = "ProductVersion";
constexpr char kEnvVar[] = "EnvVar";
constexpr char kEnvValue[] = "Value";
constexpr char kPrinter[] = "Printer";
constexpr char kPrinterType[] = "Type";
constexpr char kPrinterServer[] = "Server";
constexpr char kProcessPathsQuery[] =
    "SELECT ExecutablePath FROM Win32_Process WHERE ExecutablePath IS NOT  NULL";
constexpr std::size_t kMaxVersionText = 260;

// Calls `visit` for every set of the type, from the tree's first one.
template <class Visit>
void ForEachSet(QxSysInfoCollection& tree, DWORD type_id, Visit visit) {
  for (QxSysInfo* set = tree.FindFirst(type_id); set; set = tree.FindNext(type_id)) visit(*set);
}

template <class Visit>
void ForEachValue(QxSysInfo& set, Visit visit) {
  QxSysValue entry;
  for (bool more = set.GetFirst(entry); more; more = set.GetNext(entry)) visit(entry);
}

bool IsDigits(std::string_view text) {
  if (text.empty()) return false;
  for (const char ch : text) {
    if (ch < '0' || ch > '9') return false;
  }
  return true;
}

}  // namespace

std::optional<QxAppName> QxSplitAppName(std::string_view name) {
  if (name.empty() || name.size() > kPathCapacity || FindChar(name, '(') == kNotFound) {
    return std::nullopt;
  }
  std::string_view whole = QwStrTrimRight(name);
  const std::size_t open = FindLastChar(whole, '(');
  if (whole.ends_with(')') && open != kNotFound &&
      IsDigits(whole.substr(open + 1, whole.size() - open - 2))) {
    return QxAppName{QxStr(QwStrTrimRight(whole.substr(0, open))),
                     QxStr(whole.substr(open + 1, whole.size() - open - 2))};
  }
  // "Program Files (x86)" is a folder, not a process id.
  return QxAppName{QxStr(whole), {}};
}

bool CKlTempParser::DoLogicalDiskEnum(const QwXMLNode& element) {
  const QxCommandTarget target = QxReadCommandTarget(element);
  ForEachSet(tree_, kSysInfoDrive, [&](QxSysInfo& set) {
    QxCimInstance& instance = NewInstance(summary_.hostName, target.name_space, target.class_name,
                                          kDriveName, set.GetName());
    AddProperty(instance, kDriveName, {set.GetName()});
    ForEachValue(set, [&](const QxSysValue& entry) {
      if (entry.key == kFreeToUserKey) {
        AddProperty(instance, kFreeSpaceProperty, {entry.value, kCimTypeUint64});
      } else if (entry.key == kCapacity) {
        AddProperty(instance, kCapacity, {entry.value, kCimTypeUint64});
      }
    });
  });
  return true;
}

bool CKlTempParser::DoAppEnum(const QwXMLNode& element) {
  const QxCommandTarget target = QxReadCommandTarget(element);
  // A 32-bit process sees only the 32-bit processes of 64-bit Windows; WMI sees them all.
  if (QwIsWow64()) {
    QxStrSet paths;
    if (QxWmiExecQuery(kProcessPathsQuery, paths) && !paths.IsEmpty()) {
      tree_.RefreshRunningApps(paths, false);
    }
  }
  ForEachSet(tree_, kSysInfoRunningApp, [&](QxSysInfo& set) {
    const std::optional<QxAppName> name = QxSplitAppName(set.GetName());
    if (!name) return;
    const QxStr path = QxRedirectSystemPath(name->path, true);
    const QxFileVersion version(path);
    QxStr product_version =
        QxStr(CutToLength(version.QueryValue(kProductVersion).value_or(""), kMaxVersionText));
    product_version.Replace(',', '.');

    QxCimInstance& instance = NewInstance(summary_.hostName, target.name_space, target.class_name,
                                          kApplication, set.GetName());
    AddProperty(instance, kApplication, {set.GetName()});
    AddProperty(instance, kAppPath, {path});
    AddProperty(instance, kPid, {name->pid});
    AddProperty(
        instance, kProductName,
        {QxStr(CutToLength(version.QueryValue(kProductName).value_or(""), kMaxVersionText))});
    AddProperty(instance, kProductVersion, {product_version});
  });
  return true;
}

bool CKlTempParser::DoEnvEnum(const QwXMLNode& element) {
  const QxCommandTarget target = QxReadCommandTarget(element);
  ForEachSet(tree_, kSysInfoEnvironment, [&](QxSysInfo& set) {
    ForEachValue(set, [&](const QxSysValue& entry) {
      if (entry.key.IsEmpty()) return;
      QxCimInstance& instance =
          NewInstance(summary_.hostName, target.name_space, target.class_name, kEnvVar, entry.key);
      AddProperty(instance, kEnvVar, {entry.key});
      AddProperty(instance, kEnvValue, {entry.value});
    });
  });
  return true;
}

bool CKlTempParser::DoPrinterEnum(const QwXMLNode& element) {
  const QxCommandTarget target = QxReadCommandTarget(element);
  ForEachSet(tree_, kSysInfoPrinter, [&](QxSysInfo& set) {
    QxCimInstance& instance = NewInstance(summary_.hostName, target.name_space, target.class_name,
                                          kPrinter, set.GetName());
    AddProperty(instance, kPrinter, {set.GetName()});
    ForEachValue(set, [&](const QxSysValue& entry) {
      if (EqualsNoCase(entry.key, kPrinterType)) {
        AddProperty(instance, kPrinterType, {entry.value});
      } else if (EqualsNoCase(entry.key, kPrinterServer)) {
        AddProperty(instance, kPrinterServer, {entry.value});
      }
    });
  });
  return true;
}
