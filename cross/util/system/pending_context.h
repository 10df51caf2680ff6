// The few values of the thread's context and of the provider settings that identity and user
// switching read and write, kept here until the context and settings folders provide them.
#pragma once

#include "cross/util/system/win32.h"

#include <optional>
#include <string_view>

#include "cross/util/text/qx_str.h"

namespace pending {

// TODO: switch to ZkcGetContextValue and ZkcSetContextValue.
QxStr GetContextValue(std::string_view key);
void SetContextValue(std::string_view key, const QxStr& value);

// TODO: switch to ZkcGetUserName.
QxStr GetUserName();
// TODO: switch to ZkcGetUserRoot.
HKEY GetUserRoot();
// TODO: switch to ZkcGetOSUserName.
QxStr GetOSUserName();
// TODO: switch to QwGetCurrentUserSid.
QxStr GetCurrentUserSid();

// A DWORD directly under the machine's settings key of the context's provider, or in a section.
// TODO: switch to QwGetMachineSettingsDword.
std::optional<DWORD> GetMachineSettingsDword(std::string_view section, std::string_view name);

}  // namespace pending
