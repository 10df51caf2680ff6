// Small private forms of operations that other folders own, for the configuration to use until
// theirs are in place. Each does only what the configuration needs of it.
#pragma once

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "cross/util/keyvalue/kv_list.h"
#include "cross/util/text/qx_str.h"

namespace pending {

// TODO: switch to QwGetUserName of the system folder.
QxStr QwGetUserName();
// TODO: switch to QwGetSystemAccountName of the system folder.
const QxStr& QwGetSystemAccountName();
// TODO: switch to QwIsRunningAsSystem of the system folder.
bool QwIsRunningAsSystem();
// TODO: switch to QwGetUserDomain of the system folder.
QxStr QwGetUserDomain();
// TODO: switch to QwGetAccountSidText of the system folder.
std::optional<QxStr> QwGetAccountSidText(const QxStr& account);

// TODO: switch to QwAddBackslash of the files folder.
QxStr QwAddBackslash(QxStr path);
// TODO: switch to QwHasSysnative of the files folder.
bool QwHasSysnative();
// TODO: switch to QwNewGuidString of the files folder.
QxStr QwNewGuidString();
// TODO: switch to the directory test of the files folder.
bool QwIsDirectory(const QxStr& path);
// TODO: switch to QwCreateDirectoryPath of the files folder.
bool QwCreateDirectoryPath(const QxStr& path);

// TODO: switch to QxLoadKVListMap of the key/value file. None when the file cannot be read.
std::optional<QxKVListMap> QxLoadKVListMap(const QxStr& path);

// TODO: switch to QxMacro. Replaces each name, ignoring case.
using QxMacroValues = std::vector<std::pair<std::string_view, QxStr>>;
QxStr QxExpandMacros(QxStr text, const QxMacroValues& macros);

}  // namespace pending
