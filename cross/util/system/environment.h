// The process's environment variables.
#pragma once

#include <cstddef>
#include <limits>
#include <optional>

#include "cross/util/text/qx_str.h"

// The variable's value; none when it is not set, is empty, or holds `limit` characters or more.
std::optional<QxStr> QwReadEnvironment(const char* name,
                                       std::size_t limit = std::numeric_limits<std::size_t>::max());
