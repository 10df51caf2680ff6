// The shortcuts of the Start menu and the programs they start, resolved through the shell-link
// object, with the corrections that a 32-bit process needs on 64-bit Windows.
#pragma once

#include <optional>
#include <vector>

#include "collect/sources/file_scan.h"

struct QxLnkRecord {
  QxFileRecord target;
  QxStr display_name;  // The shortcut's file name without ".lnk".
  QxStr folder;        // The name of the folder that holds the shortcut.
  QxStr description;
};

struct QxProgramFilesDirs {
  QxStr x86;
  QxStr native;
};

// "ProgramFiles(x86)" and "ProgramW6432", read once for the process.
const QxProgramFilesDirs& QxGetProgramFilesDirs();

// The existing file that the shortcut leads to, with the shortcut's description; none when the
// shortcut can't be read or its target is missing.
std::optional<QxStr> QxResolveShortcut(const QxStr& shortcut, QxStr& description);

// The shortcuts to programs in the user's and the common Start-menu programs.
bool QxScanShortcuts(std::vector<QxLnkRecord>& records);
// The same in the given directories, pruned of duplicates and of those inside another.
bool QxScanShortcutsIn(const std::vector<QxStr>& directories, std::vector<QxLnkRecord>& records);
