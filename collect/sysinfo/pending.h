// The few facts of the platform and the user that the collectors ask, kept here until the folders
// that own them provide them.
#pragma once

#include "cross/util/system/win32.h"

#include <optional>
#include <string_view>

#include "cross/util/system/pending_context.h"
#include "cross/util/system/pending_platform.h"
#include "cross/util/text/qx_str.h"

namespace sysinfo_pending {

inline constexpr int kOsWin98 = 2;
inline constexpr int kOsWin2000 = 5;

// TODO: switch to QwIsNT.
inline bool IsNT() { return pending::IsNT(); }
// TODO: switch to QwIsWow64.
inline bool IsWow64() { return pending::IsWow64(); }
// TODO: switch to QwGetOsVersionCached.
inline int GetOsVersionCached() {
  static const int code = static_cast<int>(pending::GetOsVersionCode());
  return code;
}
// TODO: switch to QwIsWin2000 with later versions allowed.
inline bool IsWin2000OrLater() { return GetOsVersionCached() >= kOsWin2000; }
// TODO: switch to ZkcGetUserName.
inline QxStr GetUserName() { return pending::GetUserName(); }
// TODO: switch to QwExpandDirMacros.
std::optional<QxStr> ExpandDirMacros(std::string_view text);

}  // namespace sysinfo_pending
