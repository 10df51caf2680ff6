// Making another user current for the thread's context: that user's hive is loaded under
// HKEY_USERS and the context's user root points at it. Hives and the kept key are process-wide,
// the context values per thread.
#pragma once

#include "cross/util/base/win32.h"

#include <optional>
#include <string_view>

#include "cross/util/text/qx_str.h"

// The hive file of a profile: its folder's "ntuser.dat" (or "user.dat" on Windows 9x), unless
// the profile's path names a file already. None when there is no such profile or the path would
// not fit MAX_PATH.
std::optional<QxStr> QwGetUserHiveFile(const QxStr& sid_text);

// Both work on the hive of the context's current user, whose SID text they take from the context.
// Only a hive that this process loaded is unloaded again.
bool QwLoadUserHive(const QxStr& user_name);
bool QwUnloadUserHive(const QxStr& user_name);

// "HKU\<SID text>" of the context's user, or "HKU\.Default" without user profiles.
std::optional<QxStr> QwGetUserHiveKeyName();

// Makes the account of a profile the context's OS user; nothing changes when that fails.
bool QwSetOSUserName(const QxStr& sid_text);

// Closes the kept key and unloads the hive, then forgets the context's user. Always true.
bool QwUnloadCurrentUserHive();

// False, with the reason reported, when the user has no SID or no key under HKEY_USERS; the
// context then has no current user.
bool QwSetCurrentUser(const QxStr& user_name);
