#include "tests/support/test.h"

#include "cross/util/diagnostics/error_list.h"

std::vector<DWORD> TakeErrorCodes() {
  std::vector<DWORD> codes;
  while (const std::optional<QxErr> error = QxPopOldestError()) codes.push_back(error->code);
  return codes;
}

QxStr BuildPath(const QxStr& name) {
  QxStr program;
  program.ReleaseBuffer(GetModuleFileNameA(nullptr, program.GetBuffer(MAX_PATH), MAX_PATH));
  return program.Slice(0, program.ReverseFind('\\') + 1) + name;
}

QxStr SourcePath(const QxStr& name) {
  return QxStr("Z:" QXMIREL_SOURCE_DIR "/").Replace('/', '\\') + name;
}
