// Short names of the registry roots, the text form of a registry value's place, and the RunOnce
// entry that runs a command at the next logon.
#pragma once

#include "cross/util/base/win32.h"

#include <string_view>

#include "cross/util/text/qx_str.h"

// "HKCU" stands for the context's user root, which may be a loaded user hive. "UNKN" for others.
QxStr QwHKeyToName(HKEY root);
// By the start of the text, case ignored; null when no name starts it.
HKEY QwNameToHKey(std::string_view text);

struct RegistrySpec {
  QxStr root;
  QxStr path;
  QxStr value;
};

// "root\key path-value name". Without any "\" the whole text is the root.
RegistrySpec QwSplitRegistrySpec(std::string_view spec);

// Under HKLM with `machine`, else under the context's user root.
bool QwSetRunOnce(const QxStr& value_name, const QxStr& command_line, bool machine);
