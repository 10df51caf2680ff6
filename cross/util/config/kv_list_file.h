// Reading a key/value file whole, for the configuration file of a bootstrap.
#pragma once

#include <optional>

#include "cross/util/keyvalue/kv_list.h"
#include "cross/util/text/qx_str.h"

namespace pending {

// TODO: switch to QxLoadKVListMap of the key/value file. None when the file cannot be read.
std::optional<QxKVListMap> QxLoadKVListMap(const QxStr& path);

}  // namespace pending
