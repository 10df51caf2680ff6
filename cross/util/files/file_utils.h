// Copying, moving and deleting files where a file may be read-only, held open by another process,
// or protected from the user: each operation has one fixed chain of fallbacks, the last of which
// asks the repair service. Also directory paths made and removed level by level, and trees.
#pragma once

#include "cross/util/base/win32.h"

#include <string_view>

#include "cross/util/system/os_version.h"
#include "cross/util/text/qx_str.h"

enum CopyFlags : unsigned {
  kCopyFailIfExists = 1,
  kCopyMissingIsNoError = 2,  // A missing source or path fails with nothing recorded.
};

bool QwCopyFile(const QxStr& source, const QxStr& destination, unsigned flags = 0);
bool QwMoveFile(const QxStr& source, const QxStr& destination);
bool QwDeleteFile(const QxStr& path);

// A copy keeps its source; a move may take it at once.
enum class Replacement { kCopy, kMove };

// Puts the source in place of a destination that is in use, now or at the next start.
bool QwReplaceFileInUse(const QxStr& source, const QxStr& destination, Replacement replacement,
                        const OsVersion& os = CachedOsVersion());
// Deletes a file or a directory at the next start.
bool QwDeleteAtReboot(const QxStr& path, const OsVersion& os = CachedOsVersion());

// Removes the directory of `path` (the path itself when it ends with "\"), then each empty one
// above it up to the drive or the share.
void QwRemoveDirectory(const QxStr& path);
// A link to a directory is removed itself; what it points at is left alone. Records why it failed
// (QwRemoveTree, which this is, records nothing).
bool QwDeleteTree(const QxStr& directory, bool delete_files, bool clear_attributes);
// Makes every missing directory up to the last "\", so a directory's path must end with one.
bool QwCreateDirectoryPath(const QxStr& path, SECURITY_ATTRIBUTES* security = nullptr);

bool QwCanReplaceInUse();
// Returns the previous setting.
bool QwSetReplaceInUse(bool on);
bool QwCanDeleteAtReboot();
