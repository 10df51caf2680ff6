// Windows 9x's ways of changing files at the next start: the "[rename]" section of wininit.ini, and
// a batch file that a RunOnce entry starts once to remove directories.
#pragma once

#include "cross/util/text/qx_str.h"

// Both names are short (8.3) paths; the destination "NUL" deletes the source.
bool QwWininitRename(const QxStr& destination, const QxStr& source);
bool QwRemoveDirAtBoot(const QxStr& directory);

// The same on the given files.
bool AddWininitRename(const QxStr& wininit, const QxStr& destination, const QxStr& source);
bool AddBootRemoval(const QxStr& batch, const QxStr& directory);

inline constexpr char kWininitDelete[] = "NUL";
inline constexpr char kBootCleanupName[] = "_qxclean";
