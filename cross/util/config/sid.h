// Security identifiers of accounts, and their text form "S-1-...".
#pragma once

#include "cross/util/base/win32.h"

#include <optional>
#include <string_view>

#include "cross/util/base/bytes.h"
#include "cross/util/text/qx_str.h"

// Failures are reported.
std::optional<Bytes> QwGetAccountSid(const QxStr& account);

// None for an invalid SID.
std::optional<QxStr> QwSidToText(PSID sid);

// On Windows 9x, which has no SIDs, the account's name stands for one.
std::optional<QxStr> QwGetAccountSidText(const QxStr& account);
