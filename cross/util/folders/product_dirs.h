// The product's own directories by name, such as "DirLogs": under the user's server directory of
// the context, or under the installation's "ProgramRoot".
#pragma once

#include "cross/util/base/win32.h"

#include <optional>
#include <string_view>

#include "cross/util/text/qx_str.h"

// Whether the user, or no user at all, is the SYSTEM account, whose folders are in the common
// application data folder.
bool QwIsSystemAccountUser(std::string_view user);

// The machine setting "InstallPaths" "ProgramRoot", with a trailing backslash.
std::optional<QxStr> QwGetProgramRoot();

// False with an empty `dir` when the name gives no directory, or one of more than `size` - 1
// characters, which is refused rather than cut. With `create`, the directory is made and the
// result tells whether it exists. A folder of the SYSTEM account's own gets an access list of
// its own, since the one it would inherit there lets every user create files, and one that
// another account owns is refused, with an empty `dir`, whether it is to be made or only found.
bool QwGetDir(std::string_view name, QxStr& dir, bool create = false, std::size_t size = MAX_PATH);
