// The user names of the NetWare and VINES network clients, whose libraries are bound at run time
// and stay loaded once found.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "cross/util/text/qx_str.h"

// Empty when the client is missing or a call fails; a failing NetWare call is reported.
std::optional<QxStr> QwGetNdsUserName(std::size_t size);
std::optional<QxStr> QwGetVinesUserName();

// The user part of a distinguished name: what follows its first "=", cut to fit `size` with a
// terminator.
QxStr QwNdsUserFromDistinguishedName(std::string_view name, std::size_t size);
