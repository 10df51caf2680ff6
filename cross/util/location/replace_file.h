// Replacing a file whole: the new one is written beside it under a name of its own, then renamed
// into its place, so that a failure never leaves a half-written file.
#pragma once

#include <functional>

#include "cross/util/text/qx_str.h"

// Has `write` fill the file beside `destination`, then renames it into place; otherwise the
// destination stays as it was. Reports nothing: the last error tells why it failed.
// TODO: switch to the file utilities' "write beside the target, then rename" once they have one.
bool QxReplaceFileWith(const QxStr& destination, const std::function<bool(const QxStr&)>& write);
