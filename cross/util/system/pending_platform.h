// Small system facts and text splitting that processes and host names need, kept here until the
// folders that own them provide them.
#pragma once

#include "cross/util/system/win32.h"

#include <string_view>
#include <vector>

#include "cross/util/text/qx_str.h"

namespace pending {

// The version codes that decide between the ways of starting a process.
inline constexpr unsigned kOsWinXP = 6;
inline constexpr unsigned kOsVista = 8;

// TODO: switch to QwIsNT.
bool IsNT();
// With later versions allowed. TODO: switch to QwGetOsVersionEx.
unsigned GetOsVersionCode();
// TODO: switch to QwIsWow64.
bool IsWow64();
// TODO: switch to QwHasSysnative.
inline bool HasSysnative() { return IsWow64() && GetOsVersionCode() != kOsWinXP; }

// TODO: switch to QwGetMachineName.
QxStr GetMachineName();

// The drive, UNC root or "\\host" of a location, with "/" read as "\".
// TODO: switch to the source part of QwSplitLocation.
QxStr GetLocationSource(std::string_view location);
// TODO: switch to QwIsUrl.
bool IsUrl(std::string_view text, bool allow_file);

// Splits as a Windows program splits its own command line, into at most `max_entries`.
// TODO: switch to QwSplitCommandLine.
std::vector<QxStr> SplitCommandLine(std::string_view line, std::size_t max_entries);

}  // namespace pending
