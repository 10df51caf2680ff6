#include "cross/util/folders/temp_file.h"

#include "cross/util/base/win32.h"

#include "cross/util/config/context.h"
#include "cross/util/diagnostics/errors.h"
#include "cross/util/files/file_utils.h"
#include "cross/util/folders/product_dirs.h"
#include "cross/util/paths/path.h"
#include "cross/util/paths/path_lookup.h"
#include "cross/util/system/environment.h"

namespace {

constexpr char kTempRootKey[] = "TempRoot";
constexpr const char* kTempVariables[] = {"TMP", "TEMP"};
constexpr char kProgramTempFolder[] = "temp\\";

QxStr GetTempPathText() {
  char path[MAX_PATH];
  const DWORD length = GetTempPathA(MAX_PATH, path);
  return length == 0 || length >= MAX_PATH ? QxStr() : QxStr(path, length);
}

QxStr GetCurrentDirectoryText() {
  char path[MAX_PATH];
  const DWORD length = GetCurrentDirectoryA(MAX_PATH, path);
  return length == 0 || length >= MAX_PATH ? QxStr() : QwPathAddBackslash({path, length});
}

QxStr GetVariable(const char* name) { return QwReadEnvironment(name, MAX_PATH).value_or(QxStr()); }

QxStr ChooseTempRoot() {
  QxStr root = GetTempPathText();
  // A host started from its temporary directory would have us write among its own files.
  const QxStr current = GetCurrentDirectoryText();
  if (!current.IsEmpty() && EqualsNoCase(QwPathAddBackslash(root), current)) root.Empty();
  if (!root.IsEmpty()) return root;

  for (const char* variable : kTempVariables) {
    root = GetVariable(variable);
    if (!root.IsEmpty()) break;
  }
  if (!root.IsEmpty()) {
    root = QwPathAddBackslash(root);
    QwCreateDirectoryPath(root);
  }
  if (root.IsEmpty() || !QwDirectoryExists(root)) {
    const std::optional<QxStr> program_root = QwGetProgramRoot();
    root = program_root ? *program_root + kProgramTempFolder : QxStr();
  }
  return root;
}

}  // namespace

QxStr QwGetTempRoot() {
  QxStr root = ZkcGetContextValue(kTempRootKey);
  if (root.IsEmpty()) {
    root = ChooseTempRoot();
    ZkcSetContextValue(kTempRootKey, root);
  }
  if (!root.IsEmpty() && !QwDirectoryExists(root)) QwCreateDirectoryPath(root);
  return root;
}

std::optional<QxStr> QwGetTempFileName(const char* prefix) {
  char path[MAX_PATH];
  if (!GetTempFileNameA(QwGetTempRoot().c_str(), prefix ? prefix : kTempFilePrefix, 0, path)) {
    QxRaiseLastError();
    return std::nullopt;
  }
  return QxStr(path);
}

QxStr QwNewSharedTempFileName() { return QwGetTempFileName().value_or(QxStr()); }

QwTempFile::QwTempFile(const char* prefix)
    : path_(QwGetTempFileName(prefix ? prefix : kTempObjectPrefix).value_or(QxStr())) {}

QwTempFile::~QwTempFile() {
  if (delete_ && !path_.IsEmpty() && GetFileAttributesA(path_.c_str()) != INVALID_FILE_ATTRIBUTES) {
    QwDeleteFile(path_);
  }
}
