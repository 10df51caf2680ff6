#include "cross/util/folders/dir_macros.h"

#include <shlobj.h>

#include <algorithm>
#include <atomic>
#include <mutex>

#include "cross/util/base/critical_section.h"
#include "cross/util/config/context.h"
#include "cross/util/config/reg_key.h"
#include "cross/util/config/user_identity.h"
#include "cross/util/folders/temp_file.h"
#include "cross/util/paths/path.h"
#include "cross/util/paths/path_lookup.h"
#include "cross/util/system/environment.h"
#include "cross/util/system/os_version.h"
#include "cross/util/text/string_util.h"

namespace {

constexpr char kCurrentVersionKey[] = "Software\\Microsoft\\Windows\\CurrentVersion";
constexpr char kNtCurrentVersionKey[] = "Software\\Microsoft\\Windows NT\\CurrentVersion";
constexpr char kSysnative[] = "Sysnative";
constexpr char kCommonFiles[] = "\\Common Files";
constexpr std::string_view kX86Tail = "x86)";
constexpr std::size_t kMaxValueSize = MAX_PATH;

// Where a row's value is read: the machine's CurrentVersion key (A), the user's shell folders
// (U), or the machine's shell folders (M) with the user's as a fallback. The other rows are worked
// out one by one; of them, those of program folders fall back on their single form outside WOW64.
enum class Source { kNone, kA, kU, kMThenU };

struct QwDirMacroRow {
  const char* macro;
  const char* value_name;
  Source source = Source::kNone;
  const char* fallback_name = nullptr;
};

constexpr QwDirMacroRow kRows[kDirMacroCount] = {
    {"%windir%", nullptr},
    {"%winsys%", nullptr},
    {"%winsysnative%", nullptr},
    {"%TEMP%", nullptr},
    {"%ProgramFiles%", "ProgramFilesDir", Source::kA},
    {"%ProgramFiles(x86)%", "ProgramFilesDir (x86)", Source::kNone, "ProgramFilesDir"},
    {"%ProgramW6432%", "ProgramW6432Dir", Source::kNone, "ProgramFilesDir"},
    {"%CommonFiles%", "CommonFilesDir", Source::kA},
    {"%CommonProgramFiles%", "CommonFilesDir", Source::kA},
    {"%CommonProgramFiles(x86)%", "CommonFilesDir (x86)", Source::kNone, "CommonFilesDir"},
    {"%CommonProgramW6432%", "CommonW6432Dir", Source::kNone, "CommonFilesDir"},
    {"%SF_FAVORITES%", "Favorites", Source::kU},
    {"%SF_FONTS%", "Fonts", Source::kU},
    {"%SF_NETHOOD%", "NetHood", Source::kU},
    {"%SF_PERSONAL%", "Personal", Source::kU},
    {"%SF_RECENT%", "Recent", Source::kU},
    {"%SF_SENDTO%", "SendTo", Source::kU},
    {"%SF_TEMPLATES%", "Templates", Source::kU},
    {"%SF_PROGRAMS%", "Programs", Source::kU},
    {"%SF_DESKTOP%", "Desktop", Source::kU},
    {"%SF_STARTMENU%", "Start Menu", Source::kU},
    {"%SF_STARTUP%", "Startup", Source::kU},
    {"%SF_APPDATA%", "Local AppData", Source::kU},
    {"%SF_OS_APPDATA%", "AppData", Source::kU},
    {"%SF_COMMON_PROGRAMS%", "Common Programs", Source::kMThenU, "Programs"},
    {"%SF_COMMON_DESKTOP%", "Common Desktop", Source::kMThenU, "Desktop"},
    {"%SF_COMMON_STARTMENU%", "Common Start Menu", Source::kMThenU, "Start Menu"},
    {"%SF_COMMON_STARTUP%", "Common Startup", Source::kMThenU, "Startup"},
    {"%SF_COMMON_APPDATA%", "Common AppData"},
    {"%SF_COMMON_APPDAT%", "Common AppData"},
    {"%User%", nullptr},
    {"%HomeDrive%", nullptr},
    {"%MachineName%", nullptr},
    {"%SystemRoot%", "SystemRoot"},
    {"%SystemDrive%", "SystemDrive"},
    {"%ZkcProfile%", nullptr},
    {"%DirProfiles%", nullptr},
};

// These values are no folders, so they get no trailing backslash.
constexpr unsigned kFirstBareRow = kMacroUser;
constexpr unsigned kLastBareRow = kMacroSystemDrive;

struct Keys {
  RegKey a, u, m, n;
};

std::optional<QxStr> ReadValue(const RegKey& key, const char* name) {
  if (!key) return std::nullopt;
  return key.ReadString(name, kMaxValueSize);
}

bool TakesBackslash(unsigned id) { return id < kFirstBareRow || id > kLastBareRow; }

std::optional<QxStr> NonEmpty(QxStr text) {
  if (text.IsEmpty()) return std::nullopt;
  return text;
}

std::optional<QxStr> FromEnvironment(const QwDirMacroFacts& facts, unsigned id) {
  const std::string_view macro = kRows[id].macro;
  // The variable is named by the macro without its percent signs.
  return facts.environment(QxStr(macro.substr(1, macro.size() - 2)).c_str());
}

std::optional<QxStr> Resolve(unsigned id, const Keys& keys, const QwDirMacroFacts& facts) {
  const QwDirMacroRow& row = kRows[id];
  const auto a_value = [&](const char* name) { return ReadValue(keys.a, name); };
  const auto home_drive = [&]() -> std::optional<QxStr> {
    if (facts.system_dir.GetLength() < 2) return std::nullopt;
    return QxStr(facts.system_dir.View().substr(0, 1)) + ':';
  };
  switch (row.source) {
    case Source::kA: return a_value(row.value_name);
    case Source::kU: return ReadValue(keys.u, row.value_name);
    case Source::kMThenU:
      if (auto value = ReadValue(keys.m, row.value_name)) return value;
      return ReadValue(keys.u, row.fallback_name);
    case Source::kNone: break;
  }
  switch (id) {
    case kMacroWindows: return NonEmpty(facts.windows_dir);
    case kMacroSystem: return NonEmpty(facts.system_dir);
    case kMacroSystemNative:
      if (facts.has_sysnative) return QwPathAddBackslash(facts.windows_dir) + kSysnative;
      return NonEmpty(facts.system_dir);
    case kMacroTemp: return facts.temp_dir;
    // Outside WOW64 the folders have one form only.
    case kMacroProgramFilesX86:
    case kMacroCommonProgramFilesX86:
      return a_value(facts.wow64 ? row.value_name : row.fallback_name);
    case kMacroProgramW6432:
    case kMacroCommonProgramW6432:
      if (!facts.wow64) return a_value(row.fallback_name);
      if (auto value = a_value(row.value_name)) return value;
      return FromEnvironment(facts, id);
    case kMacroCommonAppData: {
      auto value = ReadValue(keys.m, row.value_name);
      if (!value) value = ReadValue(keys.u, row.value_name);
      if (value && QwDirectoryExists(*value)) return value;
      return facts.shell_common_appdata;
    }
    case kMacroUser: return facts.user_name;
    case kMacroHomeDrive: return home_drive();
    case kMacroMachineName: return facts.machine_name;
    case kMacroSystemRoot:
      return facts.nt ? ReadValue(keys.n, row.value_name) : NonEmpty(facts.windows_dir);
    case kMacroSystemDrive:
      if (!facts.nt) return home_drive();
      return facts.environment(row.value_name).value_or("");
    case kMacroZkcProfile:
    case kMacroDirProfiles: {
      std::optional<QxStr> value = facts.runs_as_system ? ReadValue(keys.m, "Common AppData")
                                                        : ReadValue(keys.u, "Local AppData");
      if (!value || value->IsEmpty()) value = ReadValue(keys.u, "AppData");
      if (!value || value->IsEmpty()) return std::nullopt;
      return QwPathAddBackslash(*value) + kProductFolder;
    }
  }
  return std::nullopt;
}

QxStr WithBackslash(unsigned id, QxStr value) {
  if (TakesBackslash(id) && !value.IsEmpty() && !value.View().ends_with('\\') &&
      !value.View().ends_with('/')) {
    value += '\\';
  }
  return value;
}

std::optional<QxStr> ReadEnvironment(const char* name) {
  return QwReadEnvironment(name, kMaxValueSize);
}

QxStr ReadDirectory(const auto& read) {
  QxStr path;
  const UINT length = read(path.GetBuffer(kMaxValueSize), kMaxValueSize);
  path.ReleaseBuffer(length < kMaxValueSize ? length : 0);
  return path;
}

QxStr ReadWindowsDirectory() { return ReadDirectory(GetWindowsDirectoryA); }

struct SharedTable {
  CriticalSection lock;
  QwDirMacroTable table;
  std::atomic<bool> filled = false;
};

// A fill that found no keys is tried again at the next use. The facts are gathered before the
// lock is taken, because they read the context, whose lock a bootstrap holds while it asks here.
const QwDirMacroTable& GetShared(SharedTable& shared, DirMacroTableKind kind) {
  if (!shared.filled.load(std::memory_order_acquire)) {
    const QwDirMacroFacts facts = QwGetDirMacroFacts();
    const std::scoped_lock lock(shared.lock);
    if (!shared.filled.load(std::memory_order_relaxed)) {
      QwDirMacroTable table;
      if (QwFillDirMacroTable(table, kind, facts)) {
        shared.table = std::move(table);
        shared.filled.store(true, std::memory_order_release);
      }
    }
  }
  static const QwDirMacroTable empty;
  return shared.filled.load(std::memory_order_acquire) ? shared.table : empty;
}

}  // namespace

std::optional<QxStr> QwDirMacroTable::Expand(std::string_view text,
                                             QwDirMacroEntry* first_found) const {
  return Replace(text, true, first_found);
}

std::optional<QxStr> QwDirMacroTable::Unexpand(std::string_view text) const {
  return Replace(text, false, nullptr);
}

std::optional<QxStr> QwDirMacroTable::Replace(std::string_view text, bool expand,
                                              QwDirMacroEntry* first_found) const {
  QxStr work = text;
  bool found = false;
  for (const auto& [length, entry] : entries_) {
    const QxStr& from = expand ? entry.search : entry.replacement;
    const QxStr& to = expand ? entry.replacement : entry.search;
    const std::size_t first = QwStrFindNoCase(work, from);
    if (from.IsEmpty() || first == kNotFound) continue;
    // A macro after an odd number of "%" is escaped, as in "%%windir%".
    if (QwStrCountChar(work.View().substr(0, first), '%') % 2 != 0) continue;
    if (!found && first_found) *first_found = entry;
    found = true;
    QwStrReplace(work, from, to, Occurrences::kAll, Case::kIgnore);
  }
  if (!found) return std::nullopt;
  return work;
}

std::optional<QxStr> QwDirMacroTable::GetValue(unsigned id) const {
  for (const auto& [length, entry] : entries_) {
    if (entry.id == id) return entry.replacement;
  }
  return std::nullopt;
}

void QwDirMacroTable::AddEntry(unsigned id, QxStr search, QxStr replacement) {
  const std::size_t length = search.GetLength();
  entries_.emplace(length, QwDirMacroEntry{id, std::move(search), std::move(replacement)});
}

QwDirMacroFacts QwGetDirMacroFacts() {
  QwDirMacroFacts facts;
  facts.wow64 = QwRegIsWow64();
  facts.has_sysnative = QwHasSysnative();
  facts.nt = QwIsNT();
  facts.runs_as_system = QwIsRunningAsSystem();
  facts.user_root = ZkcGetUserRoot();
  facts.windows_dir = ReadWindowsDirectory();
  facts.system_dir = ReadDirectory(GetSystemDirectoryA);
  // "%TEMP%" counts only while its directory is there.
  if (const QxStr temp = QwGetTempRoot(); QwDirectoryExists(temp)) facts.temp_dir = temp;
  facts.user_name = ZkcGetUserName();
  DWORD size = kMaxValueSize;
  if (GetComputerNameA(facts.machine_name.GetBuffer(size), &size)) {
    facts.machine_name.ReleaseBuffer(size);
  } else {
    facts.machine_name.ReleaseBuffer(0);
  }
  char common_appdata[MAX_PATH];
  if (SHGetSpecialFolderPathA(nullptr, common_appdata, CSIDL_COMMON_APPDATA, FALSE)) {
    facts.shell_common_appdata = common_appdata;
  }
  facts.environment = ReadEnvironment;
  return facts;
}

bool QwFillDirMacroTable(QwDirMacroTable& table, DirMacroTableKind kind,
                         const QwDirMacroFacts& facts) {
  Keys keys{RegKey::Open(HKEY_LOCAL_MACHINE, kCurrentVersionKey, KEY_READ),
            RegKey::Open(facts.user_root, kShellFoldersKey, KEY_READ),
            RegKey::Open(HKEY_LOCAL_MACHINE, kShellFoldersKey, KEY_READ),
            {}};
  if (!keys.a || !keys.u) return false;
  if (facts.nt) keys.n = RegKey::Open(HKEY_LOCAL_MACHINE, kNtCurrentVersionKey, KEY_READ);
  for (unsigned id = 0; id < kDirMacroCount; ++id) {
    // Its text is a macro's, but it is never resolved and kept in no table.
    if (id == kMacroCommonAppDataMisspelt) continue;
    std::optional<QxStr> value = Resolve(id, keys, facts);
    if (value) {
      table.AddEntry(id, kRows[id].macro, WithBackslash(id, *value));
    } else if (kind == DirMacroTableKind::kExpansion) {
      // Expanding such a macro leaves it in place, and still counts as an expansion.
      table.AddEntry(id, kRows[id].macro, WithBackslash(id, kRows[id].macro));
    }
  }
  return true;
}

const QwDirMacroTable& QwGetDirMacroTable() {
  static SharedTable shared;
  return GetShared(shared, DirMacroTableKind::kById);
}

const QwDirMacroTable& QwGetDirExpansionTable() {
  QwGetDirMacroTable();
  static SharedTable shared;
  return GetShared(shared, DirMacroTableKind::kExpansion);
}

std::optional<QxStr> QwExpandDirMacros(std::string_view text) {
  return QwGetDirExpansionTable().Expand(text);
}

std::optional<QxStr> QwGetDirMacroById(unsigned id) { return QwGetDirMacroTable().GetValue(id); }

bool QwExpandDirMacroList(QxStr& text, const std::vector<const QwDirMacroTable*>& tables,
                          bool stop_at_first) {
  bool expanded = false;
  QwDirMacroEntry matched{};
  for (std::size_t index = 0; index < tables.size(); ++index) {
    QwDirMacroEntry first_found{};
    if (std::optional<QxStr> result = tables[index]->Expand(text, &first_found)) {
      text = *result;
      matched = std::move(first_found);
      expanded = true;
    } else if (index == 0 && stop_at_first) {
      break;
    }
  }
  if (!expanded) return false;
  // The folder is mapped where the macro put it: what the text names within it stays.
  if (matched.replacement.IsEmpty()) return true;
  if (const std::optional<QxStr> mapped =
          QwMapProgramFilesMacro(matched.replacement, matched.search)) {
    QwStrReplace(text, matched.replacement, *mapped, Occurrences::kAll, Case::kMatch);
  }
  return true;
}

std::optional<QxStr> QwMapProgramFilesMacro(std::string_view expanded, std::string_view macro) {
  const std::size_t slash = FindLastChar(expanded, '\\');
  const QxStr folder = expanded.substr(0, slash);
  const std::size_t x86 = folder.Find("x86");
  const bool has_x86 = x86 != kNotFound;
  const auto is = [&](std::string_view name) { return EqualsNoCase(macro, name); };
  const auto trimmed = [](std::string_view text) { return QxStr(text).TrimRight() + '\\'; };
  if (is("%CommonProgramFiles(x86)%")) {
    return has_x86 ? folder + '\\' : QwGetProgramFilesVariant(0) + kCommonFiles + '\\';
  }
  if (is("%ProgramFiles(x86)%")) return has_x86 ? folder + '\\' : folder + " (x86)\\";
  if (is("%CommonProgramW6432%")) return QwGetProgramFilesVariant(1) + kCommonFiles + '\\';
  if (is("%ProgramW6432%")) return folder + " (x64)\\";
  if (is("%CommonProgramFiles%") || is("%CommonFiles%")) {
    if (!has_x86) return folder + '\\';
    // " (x86)" starts two characters before its "x86", and the folder may end before its ")".
    const std::string_view text = folder;
    const std::size_t marker_end = std::min(x86 + kX86Tail.size(), text.size());
    return trimmed(QxStr(text.substr(0, x86 >= 2 ? x86 - 2 : 0)) + text.substr(marker_end));
  }
  if (is("%ProgramFiles%")) {
    return has_x86 ? trimmed(folder.View().substr(0, x86 > 0 ? x86 - 1 : 0)) : folder + '\\';
  }
  if (is("%winsysnative%")) {
    const QxStr windows = ReadWindowsDirectory();
    if (windows.IsEmpty()) return std::nullopt;
    return QwPathAddBackslash(windows) + kSysnative + '\\';
  }
  return std::nullopt;
}

QxStr QwGetProgramFilesVariant(int kind) {
  QxStr root = QwGetDirMacroValue(kMacroProgramW6432).TrimRight('\\');
  if (kind == 0) root += " (x86)";
  if (kind == 1) root += " (x64)";
  return root;
}
