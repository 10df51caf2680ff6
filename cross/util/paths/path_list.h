// Relations between paths, and a list of them reduced to the outermost ones.
#pragma once

#include <string_view>
#include <vector>

#include "cross/util/text/qx_str.h"

// Case ignored; a path is not under itself.
bool QwPathIsUnder(std::string_view parent, std::string_view child);

// Each survivor gains a trailing "\" and keeps its place; of paths that differ only in case the
// first survives.
std::vector<QxStr> QwPrunePathList(const std::vector<QxStr>& paths);
