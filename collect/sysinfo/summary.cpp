#include "collect/sysinfo/summary.h"

#include <shobjidl.h>

#include <array>
#include <functional>

#include "collect/machine/machine.h"
#include "collect/sysinfo/data_coll_info.h"
#include "cross/util/com/com_ptr.h"
#include "cross/util/config/context.h"
#include "cross/util/config/reg_key.h"
#include "cross/util/folders/machine_id.h"
#include "cross/util/net/host_names.h"
#include "cross/util/system/os_version.h"
#include "cross/util/text/converted_text.h"
#include "cross/util/text/file_time.h"
#include "cross/util/text/multibyte.h"

namespace {

constexpr char kCimDateTimeFormat[] = "%04d%02d%02d%02d%02d%02d.%06d+000";
constexpr char k64Bit[] = "64-bit";
constexpr char k32Bit[] = "32-bit";

constexpr char kIePathKey[] =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\IEXPLORE.EXE";
constexpr char kIeProgram[] = "iexplore.exe";
constexpr char kIeKey[] = "SOFTWARE\\Microsoft\\Internet Explorer";
constexpr char kIeVersionValue[] = "Version";
constexpr const char* kNetscapeKeys[] = {
    "SOFTWARE\\Mozilla\\Netscape Navigator",
    "SOFTWARE\\Netscape\\Netscape Browser",
    "SOFTWARE\\Netscape\\Netscape 6",
    "SOFTWARE\\Netscape\\Netscape Navigator",
};
constexpr char kNetscapeVersionValue[] = "CurrentVersion";
constexpr char kHttpCommandKey[] = "SOFTWARE\\Classes\\http\\shell\\open\\command";
constexpr char kHttpProtocol[] = "http";
constexpr std::size_t kMaxRegistryText = MAX_PATH;

constexpr char kInternetExplorer[] = "Internet Explorer";
constexpr char kNetscape[] = "Netscape";
constexpr char kFirefox[] = "Mozilla Firefox";
constexpr char kOpera[] = "Opera";
constexpr char kUnknownBrowser[] = "Unknown";
constexpr char kNoBrowser[] = "None";

constexpr char kFirefoxProgramIdPrefix[] = "Firefox";

struct BrowserName {
  std::string_view program;
  const char* browser;
};
constexpr BrowserName kProgramIds[] = {
    {"IE.HTTP", kInternetExplorer},
    {"NavigatorURL", kNetscape},
    {"Opera.Protocol", kOpera},
};
constexpr BrowserName kPrograms[] = {
    {"iexplore", kInternetExplorer},
    {"netscape", kNetscape},
    {"netscp6", kNetscape},
    {"netscp", kNetscape},
    {"navigator", kNetscape},
    {"firefox", kFirefox},
    {"Opera", kOpera},
};

// The shell's association registration, which Windows has from Vista on.
constexpr CLSID kAssociationRegistration = {
    0x591209C7, 0x767B, 0x42B2, {0x9F, 0xBA, 0x44, 0xEE, 0x46, 0x15, 0xF2, 0xC7}};

// Which field a collected key fills.
struct KeyField {
  std::string_view key;
  QxStr QxIssueSummary::*field;
};

using S = QxIssueSummary;
constexpr KeyField kProcessorKeys[] = {
    {"ClockSpeed", &S::clockSpeed},
    {"NumberOfProcessors", &S::numberOfProcessors},
    {"ProcessorArchitecture", &S::processorArchitecture},
    {"ProcessorLevel", &S::processorLevel},
    {"ProcessorRevision", &S::processorRevision},
    {"ProcessorType", &S::processorType},
    {"VendorIdentifier", &S::processor},
};
constexpr KeyField kOsKeys[] = {
    {"WindowsDirectory", &S::windowsDirectory},
    {"OS Info", &S::svcPack},
    {"ProductType", &S::osType},
    {"ProductName", &S::osProductName},
    {"OSMode", &S::osMode},
};
constexpr char kWindowsVersionKey[] = "WindowsVersion";
constexpr KeyField kMemoryKeys[] = {
    {"TotalPhysicalMemory", &S::totalPhysicalMemory},
    {"MemoryLoad", &S::memoryLoad},
    {"PageFileInitialSize", &S::pageFileInitialSize},
    {"PageFileLocation", &S::pageFileLocation},
    {"PageFileMaxSize", &S::pageFileMaxSize},
    {"AvailableVirtual", &S::pageFileAvailable},
    {"TotalVirtual", &S::pageFileTotal},
};
constexpr char kHostNameKey[] = "HostName";

// Every value of every set of the type, in the order of the search.
void ForEachValue(QxSysInfoCollection& tree, DWORD type_id,
                  const std::function<void(const QxSysValue&)>& visit) {
  for (QxSysInfo* set = tree.FindFirst(type_id); set; set = tree.FindNext(type_id)) {
    QxSysValue value;
    for (bool more = set->GetFirst(value); more; more = set->GetNext(value)) visit(value);
  }
}

void FillFromKeys(QxSysInfoCollection& tree, DWORD type_id, std::span<const KeyField> keys,
                  QxIssueSummary& summary) {
  ForEachValue(tree, type_id, [&](const QxSysValue& value) {
    for (const KeyField& entry : keys) {
      if (EqualsNoCase(value.key, entry.key)) summary.*entry.field = value.value;
    }
  });
}

std::optional<QxStr> ReadDefaultValue(const RegKey& key) {
  return key ? key.ReadString("", kMaxRegistryText) : std::nullopt;
}

bool HasInternetExplorer() {
  const std::optional<QxStr> path =
      ReadDefaultValue(RegKey::Open(HKEY_LOCAL_MACHINE, kIePathKey, KEY_READ));
  if (!path) return false;
  QxStr lower = *path;
  return lower.MakeLower().Find(kIeProgram) != kNotFound;
}

QxStr ReadValue(HKEY root, const char* path, const char* name) {
  const RegKey key = RegKey::Open(root, path, KEY_READ);
  return key ? key.ReadString(name, kMaxRegistryText).value_or("") : QxStr();
}

}  // namespace

void QxSetSummaryTime(const SYSTEMTIME& utc, QxIssueSummary& summary) {
  summary.time = QxFormatCollectionTime(QxFileTime(utc));
  summary.dateTime = QxStr::Format(kCimDateTimeFormat, utc.wYear, utc.wMonth, utc.wDay, utc.wHour,
                                   utc.wMinute, utc.wSecond, 0);
}

void QxSplitWindowsVersion(std::string_view text, QxIssueSummary& summary) {
  const std::size_t comma = text.find(',');
  if (comma == std::string_view::npos) {
    summary.osVersion = QxStr(text);
    summary.osName.Empty();
    return;
  }
  summary.osName = QxStr(text.substr(0, comma));
  summary.osVersion = QxStr(QwStrTrim(text.substr(comma + 1)));
}

void QxFillIssueSummary(const QxStr& title, const QxStr& issue_id, QxSysInfoCollection& tree,
                        QxIssueSummary& summary) {
  summary.userName = ZkcGetUserName();
  summary.owner = summary.userName;
  summary.status = kStatusOpen;
  summary.severity = kSeverityNormal;
  summary.description = title;
  QxFillAgentSummary(issue_id, summary);
  QxFillProcessorSummary(tree, summary);
  QxFillHostSummary(tree, summary);
  QxFillOsSummary(tree, summary);
  QxFillMemorySummary(tree, summary);
  QxFillBrowserSummary(summary);
}

void QxFillAgentSummary(const QxStr& issue_id, QxIssueSummary& summary) {
  SYSTEMTIME now;
  GetSystemTime(&now);
  QxSetSummaryTime(now, summary);

  QxMachine machine(kDefaultAgentName);
  machine.Refresh();
  summary.hostName = machine.GetComputerName();
  summary.netBiosName = summary.hostName;
  summary.domain = machine.GetDomain();
  summary.tcpipAddress = machine.GetIpAddress();
  summary.dnsName = machine.GetDnsName();
  summary.macId = machine.GetMacId();
  summary.osMode = QwIsWow64() ? k64Bit : k32Bit;
  if (summary.tcpipAddress.IsEmpty()) QwGetLocalHostAddresses(summary.tcpipAddress);
  if (summary.dnsName.IsEmpty()) QwGetLocalHostFqdn(summary.dnsName);
  if (summary.macId.IsEmpty()) summary.macId = ZkcGetMacId();
  summary.guid = issue_id;
  summary.issueId = issue_id;
}

void QxFillProcessorSummary(QxSysInfoCollection& tree, QxIssueSummary& summary) {
  FillFromKeys(tree, kSysInfoProcessor, kProcessorKeys, summary);
}

void QxFillHostSummary(QxSysInfoCollection& tree, QxIssueSummary& summary) {
  ForEachValue(tree, kSysInfoNetwork, [&](const QxSysValue& value) {
    if (EqualsNoCase(value.key, kHostNameKey) && !value.value.IsEmpty()) {
      summary.hostName = value.value;
    }
  });
}

void QxFillOsSummary(QxSysInfoCollection& tree, QxIssueSummary& summary) {
  FillFromKeys(tree, kSysInfoOs, kOsKeys, summary);
  ForEachValue(tree, kSysInfoOs, [&](const QxSysValue& value) {
    if (EqualsNoCase(value.key, kWindowsVersionKey)) QxSplitWindowsVersion(value.value, summary);
  });
}

void QxFillMemorySummary(QxSysInfoCollection& tree, QxIssueSummary& summary) {
  FillFromKeys(tree, kSysInfoMemory, kMemoryKeys, summary);
}

std::optional<QxStr> BrowserFromProgramId(std::string_view program_id) {
  if (QwStrStartsWith(program_id, kFirefoxProgramIdPrefix, Case::kIgnore)) return kFirefox;
  for (const BrowserName& entry : kProgramIds) {
    if (EqualsNoCase(program_id, entry.program)) return entry.browser;
  }
  return std::nullopt;
}

std::optional<QxStr> BrowserFromOpenCommand(std::string_view command) {
  const std::size_t dot = FindChar(command, '.');
  if (dot == kNotFound) return std::nullopt;
  std::string_view program = command.substr(0, dot);
  std::size_t separator = FindLastChar(program, '\\');
  if (separator == kNotFound) separator = FindLastChar(program, '/');
  if (separator != kNotFound) program = program.substr(separator + 1);
  for (const BrowserName& entry : kPrograms) {
    if (EqualsNoCase(program, entry.program)) return entry.browser;
  }
  return kUnknownBrowser;
}

void QxFillBrowserSummary(QxIssueSummary& summary) {
  const bool has_ie = HasInternetExplorer();
  if (has_ie) summary.ieVersion = ReadValue(HKEY_LOCAL_MACHINE, kIeKey, kIeVersionValue);

  for (const char* path : kNetscapeKeys) {
    const RegKey key = RegKey::Open(HKEY_LOCAL_MACHINE, path, KEY_READ);
    if (!key) continue;
    summary.netscapeVersion = key.ReadString(kNetscapeVersionValue, kMaxRegistryText).value_or("");
    break;
  }

  if (QwIsVista(/*or_later=*/true)) {
    if (const std::optional<QxStr> program_id = QxGetDefaultBrowser(kHttpProtocol)) {
      if (std::optional<QxStr> browser = BrowserFromProgramId(*program_id)) {
        summary.defaultBrowser = *browser;
      }
    }
  }

  if (summary.defaultBrowser.IsEmpty()) {
    RegKey key = RegKey::Open(HKEY_CURRENT_USER, kHttpCommandKey, KEY_QUERY_VALUE);
    if (!key) key = RegKey::Open(HKEY_LOCAL_MACHINE, kHttpCommandKey, KEY_QUERY_VALUE);
    if (const std::optional<QxStr> command = ReadDefaultValue(key)) {
      if (std::optional<QxStr> browser = BrowserFromOpenCommand(*command)) {
        summary.defaultBrowser = *browser;
      }
    }
  }

  if (!has_ie && summary.defaultBrowser == kInternetExplorer) summary.defaultBrowser = kNoBrowser;
}

std::optional<QxStr> QxGetDefaultBrowser(const QxStr& protocol) {
  ComPtr<IApplicationAssociationRegistration> registration;
  if (FAILED(registration.Create(kAssociationRegistration, CLSCTX_INPROC_SERVER))) {
    return std::nullopt;
  }
  LPWSTR program_id = nullptr;
  const std::wstring wide = QwConvertedText::WideFromAnsi(protocol);
  if (FAILED(registration->QueryCurrentDefault(wide.c_str(), AT_URLPROTOCOL, AL_EFFECTIVE,
                                               &program_id)) ||
      !program_id) {
    return std::nullopt;
  }
  const QxStr ansi = QwConvertedText::AnsiFromWide(program_id);
  QxStr answer(CutToLength(ansi, kMaxRegistryText - 1));
  CoTaskMemFree(program_id);
  return answer;
}
