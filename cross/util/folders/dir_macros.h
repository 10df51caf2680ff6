// Macros that name Windows' well-known folders in paths, such as "%windir%" and "%SF_PERSONAL%",
// and the two process-wide tables of their values: one by macro id, one for expanding texts.
#pragma once

#include "cross/util/base/win32.h"

#include <functional>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "cross/util/text/qx_str.h"

// Where Windows keeps the well-known folders of the machine and of each user.
inline constexpr char kShellFoldersKey[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
// The product's own folder inside a folder of application data or a profile.
inline constexpr char kProductFolder[] = "Vantrell\\";

// A macro's id is its row in the built-in table.
enum QwDirMacroId : unsigned {
  kMacroWindows,                // "%windir%"
  kMacroSystem,                 // "%winsys%"
  kMacroSystemNative,           // "%winsysnative%"
  kMacroTemp,                   // "%TEMP%"
  kMacroProgramFiles,           // "%ProgramFiles%"
  kMacroProgramFilesX86,        // "%ProgramFiles(x86)%"
  kMacroProgramW6432,           // "%ProgramW6432%"
  kMacroCommonFiles,            // "%CommonFiles%"
  kMacroCommonProgramFiles,     // "%CommonProgramFiles%"
  kMacroCommonProgramFilesX86,  // "%CommonProgramFiles(x86)%"
  kMacroCommonProgramW6432,     // "%CommonProgramW6432%"
  kMacroFavorites,
  kMacroFonts,
  kMacroNetHood,
  kMacroPersonal,
  kMacroRecent,
  kMacroSendTo,
  kMacroTemplates,
  kMacroPrograms,
  kMacroDesktop,
  kMacroStartMenu,
  kMacroStartup,
  kMacroAppData,    // "%SF_APPDATA%", the local one
  kMacroOsAppData,  // "%SF_OS_APPDATA%", the roaming one
  kMacroCommonPrograms,
  kMacroCommonDesktop,
  kMacroCommonStartMenu,
  kMacroCommonStartup,
  kMacroCommonAppData,
  kMacroCommonAppDataMisspelt,  // "%SF_COMMON_APPDAT%", which no table holds
  kMacroUser,
  kMacroHomeDrive,
  kMacroMachineName,
  kMacroSystemRoot,
  kMacroSystemDrive,
  kMacroZkcProfile,
  kMacroDirProfiles,
  kDirMacroCount,
};

struct QwDirMacroEntry {
  unsigned id;
  QxStr search;
  QxStr replacement;
};

// Visited longest search text first; entries of one length keep the order they were added in.
class QwDirMacroTable {
 public:
  // The text with every entry found replaced; none when no entry was found. An entry counts only
  // where its first occurrence follows an even number of "%", so "%%windir%" stays.
  // `first_found` receives the first entry found.
  std::optional<QxStr> Expand(std::string_view text, QwDirMacroEntry* first_found = nullptr) const;
  // The same with the roles of search and replacement texts swapped.
  std::optional<QxStr> Unexpand(std::string_view text) const;

  std::optional<QxStr> GetValue(unsigned id) const;
  void AddEntry(unsigned id, QxStr search, QxStr replacement);
  void Clear() { entries_.clear(); }
  bool IsEmpty() const { return entries_.empty(); }

 private:
  std::optional<QxStr> Replace(std::string_view text, bool expand,
                               QwDirMacroEntry* first_found) const;

  std::multimap<std::size_t, QwDirMacroEntry, std::greater<>> entries_;
};

// What the macros' values come from, apart from the registry.
struct QwDirMacroFacts {
  bool wow64 = false;
  bool has_sysnative = false;
  bool nt = true;  // not Windows 9x
  bool runs_as_system = false;
  HKEY user_root = HKEY_CURRENT_USER;
  QxStr windows_dir;
  QxStr system_dir;
  std::optional<QxStr> temp_dir;
  QxStr user_name;
  QxStr machine_name;
  // The folder of all users' application data as the shell knows it.
  std::optional<QxStr> shell_common_appdata;
  std::function<std::optional<QxStr>(const char* name)> environment;
};

// The facts of this process and the calling thread's user.
QwDirMacroFacts QwGetDirMacroFacts();

enum class DirMacroTableKind {
  kById,       // the macros that have a value
  kExpansion,  // every macro, one without a value standing for itself
};

// False, adding nothing, when the machine's CurrentVersion key or the user's shell folders can't
// be opened.
bool QwFillDirMacroTable(QwDirMacroTable& table, DirMacroTableKind kind,
                         const QwDirMacroFacts& facts);
inline bool QwFillDirMacroTable(QwDirMacroTable& table, DirMacroTableKind kind) {
  return QwFillDirMacroTable(table, kind, QwGetDirMacroFacts());
}

// The process-wide tables, filled at first use and never again once they hold something.
const QwDirMacroTable& QwGetDirMacroTable();
const QwDirMacroTable& QwGetDirExpansionTable();

std::optional<QxStr> QwExpandDirMacros(std::string_view text);
std::optional<QxStr> QwGetDirMacroById(unsigned id);
inline QxStr QwGetDirMacroValue(unsigned id) { return QwGetDirMacroById(id).value_or(""); }
inline QxStr QwGetMachineName() { return QwGetDirMacroValue(kMacroMachineName); }

// Expands with each table in turn, and maps a program-files folder to the one its macro names
// where the folder stands, so that the rest of the text stays. With `stop_at_first`, a first table
// that finds nothing ends the walk.
bool QwExpandDirMacroList(QxStr& text, const std::vector<const QwDirMacroTable*>& tables,
                          bool stop_at_first);

// The folder of the other bitness that a program-files macro names, from the folder that the
// macro expanded to; none for any other macro.
std::optional<QxStr> QwMapProgramFilesMacro(std::string_view expanded, std::string_view macro);
// kind 0: the 32-bit program folder, kind 1: the 64-bit one.
QxStr QwGetProgramFilesVariant(int kind);
