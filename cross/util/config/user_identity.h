// Who the user is: the configured kind of identity, the account of the process and its token, and
// the SYSTEM account.
#pragma once

#include "cross/util/base/win32.h"

#include <cstddef>
#include <optional>
#include <string_view>

#include "cross/util/text/qx_str.h"

// The machine setting "UserIdType" in section "General".
enum class UserIdType : DWORD { kWindows = 0, kNetWare = 1, kVines = 2, kSystem = 3 };

inline constexpr std::size_t kMaxUserName = MAX_PATH;

UserIdType QwGetUserIdType();

// The user by the identity kind. When the name found has `size` bytes or more with its terminator,
// the SYSTEM account's name comes instead and the result is false; a name that can't be found is
// the SYSTEM account's too.
bool QwGetUserName(QxStr& name, std::size_t size = kMaxUserName);

// The decision of QwGetUserName, given what the look-up found.
bool QwPickUserName(const std::optional<QxStr>& found, std::size_t size, QxStr& name);

// The account that the process runs as; none when Windows can't tell.
std::optional<QxStr> QwGetProcessUserName();

// The local name of S-1-5-18, or "SYSTEM"; looked up once.
const QxStr& QwGetSystemAccountName();
bool QwIsRunningAsSystem();

struct TokenAccount {
  QxStr name;
  QxStr domain;
};

// The account that a SID names on this machine; none when it names none.
std::optional<TokenAccount> QwLookUpAccount(PSID sid);
// Of the thread's token, or of the process's when the thread has none.
std::optional<TokenAccount> QwGetTokenAccount();

// "unknown" when there is none to be found.
QxStr QwGetUserDomain();

bool QwUserProfilesEnabled();
