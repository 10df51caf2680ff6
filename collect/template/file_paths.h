// Path operations of the file and value commands: a product directory at the start of a path, a
// directory read from a registry value named by a path text, and the mapping between the system
// directory and its 64-bit alias.
#pragma once

#include <optional>
#include <string_view>

#include "cross/util/text/qx_str.h"

// A path that begins with a product directory, as "%DirContent%sub\a.txt": each "%DirContent%" in
// it, case ignored, becomes that directory, with one backslash between it and what follows. The
// path as it is when it begins with no directory that resolves.
QxStr QxExpandProductDir(const QxStr& path);

// "HKLM\SOFTWARE\Vendor\App\InstallDir": the root by its short name, the key, then the value,
// whose data is taken as it is stored. None when the text lacks either backslash, the root is
// unknown, or the value can't be read.
std::optional<QxStr> QxQueryRegistryPath(std::string_view text);

// Towards the alias only where this process has one, back from it only where it has none.
QxStr QxRedirectSystemPath(const QxStr& path, bool to_sysnative);
