// Small private forms of operations that other folders own, for the configuration to use until
// theirs are in place. Each does only what the configuration needs of it.
#pragma once

#include "cross/util/system/win32.h"

#include <optional>
#include <string_view>

#include "cross/util/keyvalue/kv_list.h"
#include "cross/util/text/qx_str.h"

namespace pending {

// TODO: switch to QwPathAddBackslash of the files folder.
QxStr QwPathAddBackslash(std::string_view path);
// TODO: switch to HasSysnative(CachedOsVersion()) of the OS version.
bool HasSysnative();
// TODO: switch to QwNewGuidString of the files folder.
QxStr QwNewGuidString(bool keep_braces);
// TODO: switch to QwDirectoryExists of the files folder.
bool QwDirectoryExists(std::string_view path);
// TODO: switch to QwCreateDirectoryPath of the files folder.
bool QwCreateDirectoryPath(const QxStr& path);

// TODO: switch to QxLoadKVListMap of the key/value file. None when the file cannot be read.
std::optional<QxKVListMap> QxLoadKVListMap(const QxStr& path);

}  // namespace pending
