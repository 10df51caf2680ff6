// The SYSTEM account's own folders, which lie below the common application data folder, where
// every user may make folders of their own: SYSTEM reads its configuration and templates from
// them, so each is used only when SYSTEM or the Administrators own it, and it keeps users out.
#pragma once

#include "cross/util/base/win32.h"

#include <optional>

#include "cross/util/text/qx_str.h"

// A folder's owner as SID text, and its access list in the text form of a security descriptor.
struct FolderSecurity {
  QxStr owner;
  QxStr access;
};

// What securing a folder asks of Windows, so that a test can answer for a folder's owner and see
// the descriptor put on it: Wine keeps no access lists of files.
struct FolderSecurityCalls {
  // Of the folder itself, never of what a link in its place points to; none when it can't be
  // read, or when the folder is a link.
  std::optional<FolderSecurity> (*read)(const QxStr& folder);
  // Puts the descriptor's access list on the folder, protected from what its parent hands down,
  // and hands it down to what the folder holds.
  bool (*write_access)(const QxStr& folder, PSECURITY_DESCRIPTOR descriptor);
};

// Process-wide; Windows' unless a test answers for it.
FolderSecurityCalls& QwFolderSecurityCalls();

// Whether an owner may have made a folder of the SYSTEM account's: SYSTEM or the Administrators.
bool QwIsSystemFolderOwner(std::string_view owner_sid);

// `dir` and the folders between it and `root`, its first folder of the SYSTEM account's: each
// that exists must be owned as above and is given the list that keeps users out; with `create`,
// each that is missing is made with that list, and the parents of `root`, which other accounts
// share, with the one that they inherit. False, with the reason recorded, when one of them
// belongs to another account or can't be made or secured.
bool QwSecureSystemAccountDir(const QxStr& root, const QxStr& dir, bool create);
