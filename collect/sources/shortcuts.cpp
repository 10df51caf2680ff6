#include "collect/sources/shortcuts.h"

#include <shlobj.h>

#include "cross/util/com/com_ptr.h"
#include "cross/util/folders/dir_macros.h"
#include "cross/util/image/pe_file.h"
#include "cross/util/paths/path.h"
#include "cross/util/paths/path_list.h"
#include "cross/util/paths/path_lookup.h"
#include "cross/util/system/environment.h"
#include "cross/util/system/os_version.h"
#include "cross/util/system/system_path_map.h"
#include "cross/util/text/converted_text.h"
#include "cross/util/text/multibyte.h"

namespace {

constexpr char kShortcutEnding[] = ".lnk";
constexpr char kProgramFilesX86[] = "ProgramFiles(x86)";
constexpr char kProgramFilesNative[] = "ProgramW6432";
constexpr DWORD kVariableCapacity = 261;
constexpr int kPathBuffer = 260;

QxStr ReadVariable(const char* name) {
  return QwReadEnvironment(name, kVariableCapacity).value_or(QxStr());
}

// The shortcut's name up to its first ".lnk", and the name of the folder it is in.
void NameShortcut(const QxStr& path, QxLnkRecord& record) {
  const std::string_view text = path;
  const std::size_t name_start = FindLastChar(text, '\\') + 1;
  const std::string_view name = text.substr(name_start);
  record.display_name = QxStr(name.substr(0, FindText(name, kShortcutEnding, Case::kMatch)));
  const std::string_view directory = name_start > 0 ? text.substr(0, name_start - 1) : "";
  record.folder = QxStr(directory.substr(FindLastChar(directory, '\\') + 1));
}

}  // namespace

const QxProgramFilesDirs& QxGetProgramFilesDirs() {
  static const QxProgramFilesDirs dirs{ReadVariable(kProgramFilesX86),
                                       ReadVariable(kProgramFilesNative)};
  return dirs;
}

std::optional<QxStr> QxResolveShortcut(const QxStr& shortcut, QxStr& description) {
  ComPtr<IShellLinkA> link;
  if (FAILED(link.Create(CLSID_ShellLink, CLSCTX_INPROC_SERVER))) return std::nullopt;
  const ComPtr<IPersistFile> file = link.As<IPersistFile>();
  if (!file || FAILED(file->Load(QwConvertedText::WideFromAnsi(shortcut).c_str(), STGM_READ))) {
    return std::nullopt;
  }
  char target[kPathBuffer] = {};
  if (FAILED(link->GetPath(target, kPathBuffer, nullptr, 0))) return std::nullopt;

  QxStr path = QwExpandPath(target, kPathCapacity).value_or(QxStr(target));
  if (!path.IsEmpty() && QwHasSysnative()) {
    path = QwSystem32ToSysnative(path, PathText::kSinglePath).value_or(path);
  }
  // The 32-bit view puts a 64-bit program under the x86 program files.
  if (QwIsWow64() && !QxFileExists(path)) {
    const QxProgramFilesDirs& dirs = QxGetProgramFilesDirs();
    if (!dirs.x86.IsEmpty() && !dirs.native.IsEmpty()) {
      path = QwRewritePathInCommandLine(path, dirs.x86, dirs.native, PathText::kSinglePath)
                 .value_or(path);
    }
  }
  if (path.IsEmpty() || !QxFileExists(path)) return std::nullopt;
  char text[kPathBuffer] = {};
  link->GetDescription(text, kPathBuffer);
  description = text;
  return path;
}

bool QxScanShortcuts(std::vector<QxLnkRecord>& records) {
  return QxScanShortcutsIn(
      {QwGetDirMacroValue(kMacroPrograms), QwGetDirMacroValue(kMacroCommonPrograms)}, records);
}

bool QxScanShortcutsIn(const std::vector<QxStr>& directories, std::vector<QxLnkRecord>& records) {
  std::vector<QxStr> known;
  for (const QxStr& directory : directories) {
    if (!directory.IsEmpty()) known.push_back(directory);
  }
  for (const QxStr& directory : QwPrunePathList(known)) {
    std::vector<QxFoundFile> shortcuts;
    QxFindFiles(directory, shortcuts, {QxStr(kShortcutEnding)}, true, true);
    for (const QxFoundFile& shortcut : shortcuts) {
      QxLnkRecord record;
      const std::optional<QxStr> target = QxResolveShortcut(shortcut.path, record.description);
      if (!target || !QwIsPeFile(*target) || !QxGetFileProperties(*target, record.target)) {
        continue;
      }
      NameShortcut(shortcut.path, record);
      records.push_back(std::move(record));
    }
  }
  return true;
}
