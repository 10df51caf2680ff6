// Small private stand-ins for services of neighbouring folders that these utilities need, each to
// be replaced by the real one.
#pragma once

#include "cross/util/system/win32.h"

#include <optional>

#include "cross/util/text/qx_str.h"

namespace files_interim {

// TODO: switch to the ZkcContext value "TempRoot" of the calling thread.
QxStr GetTempRootValue();
void SetTempRootValue(const QxStr& root);

// TODO: switch to ZkcGetUserRoot.
HKEY GetUserRoot();
void SetUserRoot(HKEY root);

// TODO: switch to QwGetMachineSettingsDword and QwGetMachineSettingsString.
std::optional<DWORD> ReadMachineSettingDword(const QxStr& section, const QxStr& name);
std::optional<QxStr> ReadMachineSettingString(const QxStr& section, const QxStr& name,
                                              std::size_t max_length);

// TODO: switch to QwGetProgramRoot.
std::optional<QxStr> GetProgramRoot();

// TODO: switch to QwSysnativeToSystem32.
QxStr SysnativeToSystem32(const QxStr& path);

// TODO: switch to the PE image reader's validity test.
bool IsValidPeImage(const QxStr& path);

}  // namespace files_interim
