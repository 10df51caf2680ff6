#include "collect/sysinfo/env_variable.h"

#include <cstring>

#include "cross/util/base/handle.h"

void QxAddEnvironmentBlock(const char* block, QxKVList& values) {
  for (const char* entry = block; entry && *entry; entry += std::strlen(entry) + 1) {
    const std::string_view text(entry);
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos) {
      values.AddValue(QxStr(text), {});
    } else {
      values.AddValue(QxStr(text.substr(0, equals)), QxStr(text.substr(equals + 1)));
    }
  }
}

bool QxSysEnvVariable::Collect() {
  const UniqueResource<char*, FreeEnvironmentStringsA> block(GetEnvironmentStringsA());
  QxKVList values = GetValues();
  QxAddEnvironmentBlock(block.Get(), values);
  SetAllValues(std::move(values));
  return QxSysInfo::Collect();
}
