// The process's environment, one value per variable.
#pragma once

#include "collect/sysinfo/sys_info.h"

// Adds each "name=value" entry of an environment block, split at its first "="; a name already
// there, the case ignored, keeps its first value.
void QxAddEnvironmentBlock(const char* block, QxKVList& values);

class QxSysEnvVariable : public QxSysInfo {
 public:
  QxSysEnvVariable() : QxSysInfo("EnvironmentVariable", kSysInfoEnvironment) {}

  // Adds to the values already there rather than starting again.
  bool Collect() override;
};
