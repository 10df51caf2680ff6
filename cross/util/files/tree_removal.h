// Removing a directory with all it holds. The directory's path is resolved once; every entry below
// it is then opened by the name that the listing gave, joined to its parent, without following a
// link, and deleted through that handle, so that no name is read twice and no link is descended.
#pragma once

#include "cross/util/base/win32.h"

#include <optional>

#include "cross/util/text/qx_str.h"

// Whose entries a removal may delete.
enum class TreeOwner {
  kAnyone,
  // The caller's account, or the owner that its token gives what it makes: what another account
  // put in a folder that everyone may write to stays, and so does the folder.
  kCaller,
};

struct TreeRemoval {
  bool delete_files = true;
  // Read-only files directly in the directory are made writable first.
  bool clear_attributes = false;
  TreeOwner owner = TreeOwner::kAnyone;
};

struct TreeRemovalResult {
  bool removed = false;
  // Why not: a system error, or ERROR_SUCCESS when the walk stopped at a file it was not to delete.
  DWORD error = ERROR_SUCCESS;
};

// The directory as a walk opens it: in full, without a trailing backslash, with "\\?\" so that
// Windows changes no name below it. None for a whole drive or share, and for anything in a
// device's namespace that is neither.
std::optional<QxStr> QwTreeRoot(const QxStr& directory);

// Records nothing and leaves the thread's last error as it was. A link, the directory itself or
// one inside it, is deleted itself, and what it points at is left alone.
TreeRemovalResult QwRemoveTree(const QxStr& directory, const TreeRemoval& removal);

// Deletes a file that the caller owns, or a link of its, and nothing else. Records nothing.
bool QwDeleteOwnFile(const QxStr& path);
