// The parts of a running application's set name: "C:\Tools\x.exe (1234)".
#pragma once

#include <optional>
#include <string_view>

#include "cross/util/text/qx_str.h"

struct QxAppName {
  QxStr path;
  QxStr pid;  // Empty when the name ends in no process id.
};

// None for a name that is empty, longer than a path, or without a "(".
std::optional<QxAppName> QxSplitAppName(std::string_view name);
