// The user names of the NetWare and VINES network clients, whose libraries are bound at run time
// from the system folder and stay loaded once found.
#pragma once

#include <cstddef>
#include <optional>

#include "cross/util/text/qx_str.h"

// None when the client is missing or a call fails; a failing NetWare call is reported. The NetWare
// user is the part of the distinguished name after its first "=", cut to fit `size` with a
// terminator.
std::optional<QxStr> QwGetNdsUserName(std::size_t size);
std::optional<QxStr> QwGetVinesUserName();
