// Whether a file is a PE image (a program, a library, a driver...), judged by its extension unless
// the machine is set to open every file and look.
#pragma once

#include <optional>
#include <set>
#include <string_view>

#include "cross/util/text/qx_str.h"

struct PeFileRule {
  bool open_image = false;
  // From the machine setting; the built-in list when none.
  std::optional<std::set<QxStr, iTCHAR_less>> extensions;
};

// The parts of a "|"-separated list, which may also be cut by line ends.
std::set<QxStr, iTCHAR_less> ParsePeExtensionList(std::string_view list);

// Read from the machine settings once per process.
const PeFileRule& CachedPeFileRule();

bool IsPeFileByRule(const PeFileRule& rule, const QxStr& path);
bool QwIsPeFile(const QxStr& path);
