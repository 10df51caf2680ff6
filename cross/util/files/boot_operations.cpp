#include "cross/util/files/boot_operations.h"

#include "cross/util/base/win32.h"

#include <cstdio>

#include "cross/util/base/handle.h"
#include "cross/util/config/registry_names.h"
#include "cross/util/paths/path.h"

namespace {

constexpr char kWininitFile[] = "wininit.ini";
constexpr char kRenameSection[] = "[rename]\n";
constexpr char kBatchFile[] = "_qxclean.bat";
constexpr char kBatchCommand[] = "command.com /c %s";
constexpr char kRemoveLine[] = "@rmdir %s\n";
constexpr char kDeleteLine[] = "@del %s\n";
constexpr int kLineCapacity = kPathCapacity + 1;

UniqueFile OpenFile(const QxStr& path, const char* mode) {
  return UniqueFile(std::fopen(path.c_str(), mode));
}

QxStr WindowsDirectoryFile(const char* name) {
  char directory[MAX_PATH];
  const UINT length = GetWindowsDirectoryA(directory, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return {};
  return QwPathAddBackslash(directory) + name;
}

QxStr TempDirectoryFile(const char* name) {
  char directory[MAX_PATH];
  const DWORD length = GetTempPathA(MAX_PATH, directory);
  if (length == 0 || length >= MAX_PATH) return {};
  return QwPathAddBackslash(directory) + name;
}

}  // namespace

bool QwWininitRename(const QxStr& destination, const QxStr& source) {
  return AddWininitRename(WindowsDirectoryFile(kWininitFile), destination, source);
}

bool QwRemoveDirAtBoot(const QxStr& directory) {
  const QxStr batch = TempDirectoryFile(kBatchFile);
  QwSetRunOnce(kBootCleanupName, QxStr::Format(kBatchCommand, batch.c_str()), /*machine=*/true);
  return AddBootRemoval(batch, directory);
}

bool AddWininitRename(const QxStr& wininit, const QxStr& destination, const QxStr& source) {
  const QxStr entry = QxStr::Format("%s=%s\n", destination.c_str(), source.c_str());
  const UniqueFile file = OpenFile(wininit, "a+");
  if (!file) return false;
  bool in_section = false;
  char line[kLineCapacity];
  while (std::fgets(line, sizeof line, file.Get())) {
    if (EqualsNoCase(line, kRenameSection)) {
      in_section = true;
    } else if (in_section && entry == line) {
      return true;
    }
  }
  // Appending ignores the position, but the switch from reading to writing needs a seek.
  std::fseek(file.Get(), 0, SEEK_END);
  if (!in_section) std::fputs(kRenameSection, file.Get());
  return std::fputs(entry.c_str(), file.Get()) >= 0 && std::fflush(file.Get()) == 0;
}

bool AddBootRemoval(const QxStr& batch, const QxStr& directory) {
  const QxStr removal = QxStr::Format(kRemoveLine, directory.c_str());
  const QxStr deletion = QxStr::Format(kDeleteLine, batch.c_str());
  UniqueFile file = OpenFile(batch, "r+");
  if (file) {
    // The batch deletes itself last, so the new line goes where that deletion stood.
    long position = std::ftell(file.Get());
    char line[kLineCapacity];
    for (long start = position; std::fgets(line, sizeof line, file.Get());
         start = std::ftell(file.Get())) {
      position = std::ftell(file.Get());
      if (deletion == line) {
        position = start;
        break;
      }
    }
    std::fseek(file.Get(), position, SEEK_SET);
  } else {
    file = OpenFile(batch, "w");
    if (!file) return false;
  }
  return std::fputs(removal.c_str(), file.Get()) >= 0 &&
         std::fputs(deletion.c_str(), file.Get()) >= 0 && std::fflush(file.Get()) == 0;
}
