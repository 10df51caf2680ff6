// The machine id: a GUID text that the agent and this system share, stored as "QMID", or as
// "QMID_" + the computer name, under a "Software\Classes" key.
#pragma once

#include <optional>

#include "cross/util/text/qx_str.h"

enum class MacIdName { kPlain, kPerMachineName };

// The stored id, else a new one, which is stored; `regenerate` makes a new one in any case. None
// when no id could be read or stored.
std::optional<QxStr> ZkcReadMacId(bool regenerate, MacIdName name);
inline std::optional<QxStr> ZkcReadMachineMacId(bool regenerate) {
  return ZkcReadMacId(regenerate, MacIdName::kPerMachineName);
}

// The id named after the computer, read once for the life of the process.
const QxStr& ZkcGetMacId();
