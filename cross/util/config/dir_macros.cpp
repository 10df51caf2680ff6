/*
 * Maps macros such as %windir% to folders and other system values, and replaces one with the other
 * in texts. QwGetDirMacroFacts collects what the system and the context say, then
 * QwFillDirMacroTable opens the registry keys and has Resolve work out each row. The process
 * shares two tables, one with the resolved macros alone and one that holds the unresolved as well,
 * each filled at first use. The functions at the end adjust an expanded text when its macro is one
 * of the Program Files family.
 */
#include "cross/util/config/dir_macros.h"

#include <shlobj.h>

#include <atomic>
#include <mutex>

#include "cross/util/config/context.h"
#include "cross/util/config/pending.h"
#include "cross/util/config/reg_key.h"
#include "cross/util/system/critical_section.h"
#include "cross/util/text/string_util.h"

namespace {

constexpr char kCurrentVersionKey[] = "Software\\Microsoft\\Windows\\CurrentVersion";
constexpr char kShellFoldersKey[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
constexpr char kNtCurrentVersionKey[] = "Software\\Microsoft\\Windows NT\\CurrentVersion";
constexpr char kProductFolder[] = "Vantrell\\";
constexpr char kSysnative[] = "Sysnative";
constexpr char kCommonFiles[] = "\\Common Files";
// Serves both as the limit for registry values and as the size of the buffers handed to the system
// calls below.
constexpr std::size_t kMaxValueSize = MAX_PATH;
// Set in GetVersion's answer on Windows 9x.
constexpr DWORD kWindows9xBit = 0x80000000;

enum class Source { kNone, kA, kU, kM, kN };

// A row's index in kRows is its macro's id. Resolve's cases and its "id - 1" and "id - 2" lookups,
// the bare range and kCommonFallbacks all count on these positions, so adding or moving a row
// means changing them as well.
struct Row {
  const char* macro;
  const char* value_name;
  Source source;
};

// Rows with a source of their own read that key's value; the others are worked out in Resolve.
constexpr Row kRows[kDirMacroCount] = {
    {"%windir%", nullptr, Source::kNone},
    {"%winsys%", nullptr, Source::kNone},
    {"%winsysnative%", nullptr, Source::kNone},
    {"%TEMP%", nullptr, Source::kNone},
    {"%ProgramFiles%", "ProgramFilesDir", Source::kA},
    {"%ProgramFiles(x86)%", "ProgramFilesDir (x86)", Source::kNone},
    {"%ProgramW6432%", "ProgramW6432Dir", Source::kNone},
    {"%CommonFiles%", "CommonFilesDir", Source::kA},
    {"%CommonProgramFiles%", "CommonFilesDir", Source::kA},
    {"%CommonProgramFiles(x86)%", "CommonFilesDir (x86)", Source::kNone},
    {"%CommonProgramW6432%", "CommonW6432Dir", Source::kNone},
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
    {"%SF_COMMON_PROGRAMS%", "Common Programs", Source::kNone},
    {"%SF_COMMON_DESKTOP%", "Common Desktop", Source::kNone},
    {"%SF_COMMON_STARTMENU%", "Common Start Menu", Source::kNone},
    {"%SF_COMMON_STARTUP%", "Common Startup", Source::kNone},
    {"%SF_COMMON_APPDATA%", "Common AppData", Source::kNone},
    {"%SF_COMMON_APPDAT%", "Common AppData", Source::kNone},
    {"%User%", nullptr, Source::kNone},
    {"%HomeDrive%", nullptr, Source::kNone},
    {"%MachineName%", nullptr, Source::kNone},
    {"%SystemRoot%", "SystemRoot", Source::kN},
    {"%SystemDrive%", "SystemDrive", Source::kNone},
    {"%ZkcProfile%", nullptr, Source::kNone},
    {"%DirProfiles%", nullptr, Source::kNone},
};

// Kept in no table, though its text is a macro's.
constexpr unsigned kNeverResolved = 29;
// These values are no folders, so they get no trailing backslash.
constexpr unsigned kFirstBareRow = 30;
// Inclusive: rows 30 to 34 run from %User% to %SystemDrive%.
constexpr unsigned kLastBareRow = 34;

// The rows whose value the user's Shell Folders give when the machine's don't.
constexpr std::pair<unsigned, const char*> kCommonFallbacks[] = {
    {24, "Programs"}, {25, "Desktop"}, {26, "Start Menu"}, {27, "Startup"}};

// Under HKEY_LOCAL_MACHINE, a is the CurrentVersion key, m the Shell Folders and n the Windows NT
// CurrentVersion key; u is the Shell Folders key under the user's root. A fill needs a and u,
// while m and n may stay closed.
struct Keys {
  RegKey a, u, m, n;
};

std::optional<QxStr> ReadValue(const RegKey& key, const char* name) {
  // A key that didn't open reads like one without the value, so Resolve can go to its fallbacks
  // without testing the key.
  if (!key) return std::nullopt;
  return key.ReadString(name, kMaxValueSize);
}

bool TakesBackslash(unsigned id) { return id < kFirstBareRow || id > kLastBareRow; }

bool IsDirectory(const QxStr& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  // The failure value has every bit set, the directory bit included, so it has to be ruled out
  // separately.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// A directory that couldn't be read arrives as empty text; this turns it into a macro without a
// value.
std::optional<QxStr> NonEmpty(QxStr text) {
  if (text.IsEmpty()) return std::nullopt;
  return text;
}

std::optional<QxStr> FromEnvironment(const QwDirMacroFacts& facts, unsigned id) {
  const std::string_view macro = kRows[id].macro;
  // The variable is named by the macro without its percent signs.
  return facts.environment(QxStr(macro.substr(1, macro.size() - 2)).c_str());
}

// Works out one row's value, still without the trailing backslash, or returns nothing when the row
// has none. A row with a source is mostly settled by the first switch, the rest by their id in the
// second.
std::optional<QxStr> Resolve(unsigned id, const Keys& keys, const QwDirMacroFacts& facts) {
  const Row& row = kRows[id];
  const auto a_value = [&](const char* name) { return ReadValue(keys.a, name); };
  const auto home_drive = [&]() -> std::optional<QxStr> {
    // Only the first character is taken from the path: "C:\Windows\System32" gives "C:".
    if (facts.system_dir.GetLength() < 2) return std::nullopt;
    return QxStr(facts.system_dir.View().substr(0, 1)) + ':';
  };
  switch (row.source) {
    case Source::kA: return a_value(row.value_name);
    case Source::kU: return ReadValue(keys.u, row.value_name);
    case Source::kM: return ReadValue(keys.m, row.value_name);
    // %SystemRoot% goes on to case 33 in spite of its source, because key n is opened on NT only
    // and the Windows directory stands in elsewhere.
    case Source::kN: break;
    case Source::kNone: break;
  }
  switch (id) {
    case 0: return NonEmpty(facts.windows_dir);
    case 1: return NonEmpty(facts.system_dir);
    case 2:
      // A 32-bit process on 64-bit Windows is redirected away from the real System32, and the
      // Sysnative alias is its way there.
      if (facts.has_sysnative) return pending::QwAddBackslash(facts.windows_dir) + kSysnative;
      return NonEmpty(facts.system_dir);
    case 3: return facts.temp_dir;
    case 5:
    // The "(x86)" value is read only under WOW64. Otherwise the plain name one row up is used: row
    // 4's ProgramFilesDir for id 5, row 8's CommonFilesDir for id 9.
    case 9: return a_value(facts.wow64 ? row.value_name : kRows[id - 1].value_name);
    case 6:
    case 10:
      // The plain names are two rows up here, again rows 4 and 8. Under WOW64 the row's own value
      // is tried first, then the environment variable of the macro's name.
      if (!facts.wow64) return a_value(kRows[id - 2].value_name);
      if (auto value = a_value(row.value_name)) return value;
      return FromEnvironment(facts, id);
    case 24:
    case 25:
    case 26:
    case 27:
      if (auto value = ReadValue(keys.m, row.value_name)) return value;
      for (const auto& [row_id, user_name] : kCommonFallbacks) {
        if (row_id == id) return ReadValue(keys.u, user_name);
      }
      return std::nullopt;
    case 28: {
      auto value = ReadValue(keys.m, row.value_name);
      if (!value) value = ReadValue(keys.u, row.value_name);
      // A value counts only if the directory exists; otherwise the folder that the shell reported
      // is used.
      if (value && IsDirectory(*value)) return value;
      return facts.shell_common_appdata;
    }
    case 30: return facts.user_name;
    case 31: return home_drive();
    case 32: return facts.machine_name;
    case 33: return facts.nt ? ReadValue(keys.n, row.value_name) : NonEmpty(facts.windows_dir);
    case 34:
      if (!facts.nt) return home_drive();
      // An unset variable gives an empty value, not a missing one. The macro is thus still entered
      // in the table and expands to nothing.
      return facts.environment(row.value_name).value_or("");
    case 35:
    case 36: {
      // The system account gets the machine-wide folder and other accounts their local one. The
      // user's "AppData" steps in for either when it is missing or empty, and the product's folder
      // is appended.
      std::optional<QxStr> value = facts.runs_as_system ? ReadValue(keys.m, "Common AppData")
                                                        : ReadValue(keys.u, "Local AppData");
      if (!value || value->IsEmpty()) value = ReadValue(keys.u, "AppData");
      if (!value || value->IsEmpty()) return std::nullopt;
      return pending::QwAddBackslash(*value) + kProductFolder;
    }
  }
  return std::nullopt;
}

QxStr WithBackslash(unsigned id, QxStr value) {
  // An empty value stays empty, since a lone backslash would mean the root of the current drive. A
  // closing forward slash is accepted as it is.
  if (TakesBackslash(id) && !value.IsEmpty() && !value.View().ends_with('\\') &&
      !value.View().ends_with('/')) {
    value += '\\';
  }
  return value;
}

std::optional<QxStr> ReadEnvironment(const char* name) {
  QxStr value;
  const DWORD length = GetEnvironmentVariableA(name, value.GetBuffer(kMaxValueSize), kMaxValueSize);
  // A result as large as the buffer or larger is the size needed, not a length, so the value
  // didn't fit. Zero covers a variable that is unset and one that is empty.
  if (length == 0 || length >= kMaxValueSize) return std::nullopt;
  value.ReleaseBuffer(length);
  return value;
}

QxStr ReadDirectory(const auto& read) {
  QxStr path;
  const UINT length = read(path.GetBuffer(kMaxValueSize), kMaxValueSize);
  // As above, a length that reaches the buffer's size means that the path didn't fit. The answer
  // is then empty, never a cut path.
  path.ReleaseBuffer(length < kMaxValueSize ? length : 0);
  return path;
}

QxStr ReadWindowsDirectory() { return ReadDirectory(GetWindowsDirectoryA); }

// Once filled is true, neither it nor the table changes again. That is why GetShared can return a
// reference that callers read without the lock.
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
    // Asked again under the lock, as another thread may have filled the table while this one was
    // gathering facts.
    if (!shared.filled.load(std::memory_order_relaxed)) {
      QwDirMacroTable table;
      if (QwFillDirMacroTable(table, kind, facts)) {
        shared.table = std::move(table);
        // This must come after the table is in place: it pairs with the acquiring loads, so a
        // thread that sees true also sees the finished table.
        shared.filled.store(true, std::memory_order_release);
      }
    }
  }
  // Handed out after a failed fill. It finds no macros, and being static it can be returned by
  // reference.
  static const QwDirMacroTable empty;
  return shared.filled.load(std::memory_order_acquire) ? shared.table : empty;
}

}  // namespace

std::optional<QxStr> QwDirMacroTable::Expand(std::string_view text, QxStr* first_found) const {
  return Replace(text, true, first_found);
}

std::optional<QxStr> QwDirMacroTable::Unexpand(std::string_view text) const {
  return Replace(text, false, nullptr);
}

// Serves both directions by choosing which side of an entry is sought and which is put in its
// place. Each entry works on the text that the entries before it left, so a macro inside an
// inserted value can still be replaced by a later one. Empty when no entry applied.
std::optional<QxStr> QwDirMacroTable::Replace(std::string_view text, bool expand,
                                              QxStr* first_found) const {
  QxStr work = text;
  bool found = false;
  for (const auto& [length, entry] : entries_) {
    const QxStr& from = expand ? entry.search : entry.replacement;
    const QxStr& to = expand ? entry.replacement : entry.search;
    const std::size_t first = QwStrFindNoCase(work, from);
    if (from.IsEmpty() || first == kNotFound) continue;
    // A macro after an odd number of "%" is escaped, as in "%%windir%".
    if (QwStrCountChar(work.View().substr(0, first), '%') % 2 != 0) continue;
    // This is the first entry that applied in the table's order, which need not be the macro that
    // stands first in the text.
    if (!found && first_found) *first_found = from;
    found = true;
    QwStrReplace(work, from, to, Occurrences::kAll, Case::kIgnore);
  }
  if (!found) return std::nullopt;
  return work;
}

std::optional<QxStr> QwDirMacroTable::GetValue(unsigned id) const {
  // Entries are keyed by the macro's length, so finding one by id takes a scan.
  for (const auto& [length, entry] : entries_) {
    if (entry.id == id) return entry.replacement;
  }
  return std::nullopt;
}

void QwDirMacroTable::AddEntry(unsigned id, QxStr search, QxStr replacement) {
  // Measured beforehand, because search is moved from in the same call that needs its length.
  const std::size_t length = search.GetLength();
  entries_.emplace(length, QwDirMacroEntry{id, std::move(search), std::move(replacement)});
}

QwDirMacroFacts QwGetDirMacroFacts() {
  QwDirMacroFacts facts;
  facts.wow64 = QwRegIsWow64();
  facts.has_sysnative = pending::QwHasSysnative();
  facts.nt = !(GetVersion() & kWindows9xBit);
  facts.runs_as_system = pending::QwIsRunningAsSystem();
  // This and ZkcGetUserName below may store what they find, so gathering the facts can give the
  // calling thread a context.
  facts.user_root = ZkcGetUserRoot();
  facts.windows_dir = ReadWindowsDirectory();
  facts.system_dir = ReadDirectory(GetSystemDirectoryA);
  // TODO: switch to QwGetTempRoot of the files folder, which must be there for "%TEMP%" to count.
  facts.temp_dir =
      NonEmpty(ReadDirectory([](char* path, UINT size) { return GetTempPathA(size, path); }));
  facts.user_name = ZkcGetUserName();
  DWORD size = kMaxValueSize;
  // On success size changes from the buffer's size to the name's length, which the next line
  // relies on.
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
  // Leaves before any entry is added, so a failed fill doesn't alter the table and GetShared can
  // try again later.
  if (!keys.a || !keys.u) return false;
  if (facts.nt) keys.n = RegKey::Open(HKEY_LOCAL_MACHINE, kNtCurrentVersionKey, KEY_READ);
  for (unsigned id = 0; id < kDirMacroCount; ++id) {
    if (id == kNeverResolved) continue;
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
  // A separate object from the static of the same name above, so the two kinds of table don't mix.
  static SharedTable shared;
  return GetShared(shared, DirMacroTableKind::kExpansion);
}

std::optional<QxStr> QwExpandDirMacros(std::string_view text) {
  return QwGetDirExpansionTable().Expand(text);
}

std::optional<QxStr> QwGetDirMacroById(unsigned id) { return QwGetDirMacroTable().GetValue(id); }

// Runs the text through the tables in turn, each working on the result of the last. With
// stop_at_first a miss in the first table ends the search; misses in later tables are passed over.
// When it returns false, the text is unchanged.
bool QwExpandDirMacroList(QxStr& text, const std::vector<const QwDirMacroTable*>& tables,
                          bool stop_at_first) {
  bool expanded = false;
  QxStr macro;
  for (std::size_t index = 0; index < tables.size(); ++index) {
    QxStr first_found;
    if (std::optional<QxStr> result = tables[index]->Expand(text, &first_found)) {
      text = *result;
      // Overwritten by each table that finds something, so the last of them decides which macro is
      // mapped below.
      macro = first_found;
      expanded = true;
    } else if (index == 0 && stop_at_first) {
      break;
    }
  }
  if (!expanded) return false;
  if (std::optional<QxStr> mapped = QwMapProgramFilesMacro(text, macro)) text = *mapped;
  return true;
}

// Chooses by the macro that was expanded and works on the text before the last backslash. Each
// result ends in a backslash; a macro outside this family gives nothing, and the caller then keeps
// its text.
std::optional<QxStr> QwMapProgramFilesMacro(std::string_view expanded, std::string_view macro) {
  const std::size_t slash = FindLastChar(expanded, '\\');
  const QxStr folder = expanded.substr(0, slash);
  const std::size_t x86 = folder.Find("x86");
  const bool has_x86 = x86 != kNotFound;
  const auto is = [&](std::string_view name) { return EqualsNoCase(macro, name); };
  const auto trimmed = [](std::string_view text) { return QxStr(text).TrimRight() + '\\'; };
  if (is("%CommonProgramFiles(x86)%")) {
    // With no "x86" in the folder the path is built anew: where %ProgramW6432% is "C:\Program
    // Files", it becomes "C:\Program Files (x86)\Common Files\".
    return has_x86 ? folder + '\\' : QwGetProgramFilesVariant(0) + kCommonFiles + '\\';
  }
  if (is("%ProgramFiles(x86)%")) return has_x86 ? folder + '\\' : folder + " (x86)\\";
  if (is("%CommonProgramW6432%")) return QwGetProgramFilesVariant(1) + kCommonFiles + '\\';
  if (is("%ProgramW6432%")) return folder + " (x64)\\";
  // " (x86)" starts two characters before its "x86".
  const std::size_t marker = has_x86 && x86 >= 2 ? x86 - 2 : 0;
  if (is("%CommonProgramFiles%") || is("%CommonFiles%")) {
    if (!has_x86) return folder + '\\';
    // Cuts " (x86)" out of the middle. In "C:\Program Files (x86)\Common Files" the x is at 18, so
    // 16 characters are kept, the rest is taken from 22 on, and the result is "C:\Program
    // Files\Common Files\".
    return trimmed(QxStr(folder.View().substr(0, marker)) + folder.View().substr(x86 + 4));
  }
  if (is("%ProgramFiles%")) {
    // Keeps what stands before the bracket: with the x at 18, "C:\Program Files (x86)" is cut to
    // 17 characters, and trimming the blank left at the end gives "C:\Program Files\".
    return has_x86 ? trimmed(folder.View().substr(0, x86 > 0 ? x86 - 1 : 0)) : folder + '\\';
  }
  if (is("%winsysnative%")) {
    // Built from the Windows directory as the system reports it now, whatever the expanded text
    // was.
    const QxStr windows = ReadWindowsDirectory();
    if (windows.IsEmpty()) return std::nullopt;
    return pending::QwAddBackslash(windows) + kSysnative + '\\';
  }
  return std::nullopt;
}

QxStr QwGetProgramFilesVariant(int kind) {
  // The table's folders end in a backslash, which has to go before a suffix can be joined to the
  // name. Kind 0 adds " (x86)", kind 1 " (x64)", and any other number leaves the folder plain.
  QxStr root = QwGetDirMacroValue(kMacroProgramW6432).TrimRight('\\');
  if (kind == 0) root += " (x86)";
  if (kind == 1) root += " (x64)";
  return root;
}
