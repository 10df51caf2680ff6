// Reads what a set of system information publishes, in a form that a test compares.
#pragma once

#include <string>
#include <vector>

#include "collect/sysinfo/sys_info.h"

// Every value up to the end of one walk, as "set|key|value|unit".
inline std::vector<std::string> Walk(QxSysInfo& set) {
  std::vector<std::string> lines;
  QxSysValue value;
  while (set.GetNext(value)) {
    lines.push_back(std::string(value.set_name) + "|" + std::string(value.key) + "|" +
                    std::string(value.value) + "|" + std::string(value.unit));
  }
  return lines;
}
