// Two path operations of the file commands: a directory read from a registry value named by a
// path text, and the mapping between the system directory and its 64-bit alias.
#pragma once

#include <optional>
#include <string_view>

#include "cross/util/text/qx_str.h"

// "HKLM\SOFTWARE\Vendor\App\InstallDir": the root by its short name, the key, then the value,
// whose data is taken as it is stored. None when the text lacks either backslash, the root is
// unknown, or the value can't be read.
std::optional<QxStr> QxQueryRegistryPath(std::string_view text);

// Towards the alias only where this process has one, back from it only where it has none.
QxStr QxRedirectSystemPath(const QxStr& path, bool to_sysnative);
