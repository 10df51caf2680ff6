// The agent's settings for each support provider, in the registry for the machine and for each
// user. Results are Win32 codes, and three of their own; nothing is recorded as an error, because
// most callers take a missing setting as a reason to use their default.
#pragma once

#include "cross/util/base/win32.h"

#include "cross/util/base/bytes.h"
#include "cross/util/config/reg_key.h"
#include "cross/util/text/qx_str.h"

// The key path did not fit its buffer of 260 bytes.
inline constexpr LSTATUS kSettingsPathTooLong = 1010;
// The key could not be opened because its path could not be built.
inline constexpr LSTATUS kSettingsKeyUnreachable = 1011;
// A bad argument, or a value of the wrong type or size.
inline constexpr LSTATUS kSettingsBadValue = 1012;

inline constexpr char kProviderListKey[] = "SOFTWARE\\Vantrell\\ProviderList\\";
// What the registry calls the right to read and write a key.
inline constexpr REGSAM kSettingsReadWrite = KEY_READ | KEY_WRITE;

enum class SettingsScope { kMachine, kUser };

// "SOFTWARE\Vantrell\ProviderList\" + the provider, for the machine.
LSTATUS QwOpenProviderKey(RegKey& key, const QxStr& provider_id);
// The same + "\users\" + the user, under the root; made when asked to and missing.
LSTATUS QwOpenProviderUserKey(RegKey& key, HKEY root, const QxStr& provider_id,
                              const QxStr& user_name, bool create);

// The key path of the calling thread's provider, or of its user, and of a section of that. A
// process in which no thread has a context yet reads the provider "default", as a new one would.
LSTATUS QwGetSettingsKeyPath(const QxStr& section, QxStr& path, SettingsScope scope);
inline LSTATUS QwGetUserSettingsKeyPath(const QxStr& section, QxStr& path) {
  return QwGetSettingsKeyPath(section, path, SettingsScope::kUser);
}

// True when the process has no account name, or SYSTEM's.
bool QwSettingsIsSystemUser();
// The machine's settings, and those of SYSTEM, are under HKEY_LOCAL_MACHINE.
HKEY QwGetSettingsRoot(SettingsScope scope);
inline HKEY QwGetUserSettingsRoot() { return QwGetSettingsRoot(SettingsScope::kUser); }

// The machine's keys are opened for reading only, whatever the access asked for.
LSTATUS QwOpenSettingsKey(RegKey& key, REGSAM access, const QxStr& section, SettingsScope scope);
inline LSTATUS QwOpenUserSettingsKey(RegKey& key, REGSAM access, const QxStr& section) {
  return QwOpenSettingsKey(key, access, section, SettingsScope::kUser);
}
// Opened to be written, else made. So an existing machine key can't be written through it.
LSTATUS QwCreateSettingsKey(RegKey& key, const QxStr& section, SettingsScope scope);

LSTATUS QwSetSettingsValue(const QxStr& section, const QxStr& name, DWORD type, ByteView data,
                           SettingsScope scope);
LSTATUS QwSetSettingsString(const QxStr& section, const QxStr& name, const QxStr& text,
                            SettingsScope scope);
inline LSTATUS QwSetUserSettingsString(const QxStr& section, const QxStr& name, const QxStr& text) {
  return QwSetSettingsString(section, name, text, SettingsScope::kUser);
}

// Data of more than `size` bytes gives ERROR_MORE_DATA.
LSTATUS QwGetSettingsValue(const QxStr& section, const QxStr& name, RegValue& value,
                           std::size_t size, SettingsScope scope);
inline LSTATUS QwGetMachineSettingsValue(const QxStr& section, const QxStr& name, RegValue& value,
                                         std::size_t size) {
  return QwGetSettingsValue(section, name, value, size, SettingsScope::kMachine);
}

// Only the first byte decides, so a text "0" reads true; no data reads false.
LSTATUS QwGetSettingsBool(const QxStr& section, const QxStr& name, bool& value,
                          SettingsScope scope);
inline LSTATUS QwGetUserSettingsBool(const QxStr& section, const QxStr& name, bool& value) {
  return QwGetSettingsBool(section, name, value, SettingsScope::kUser);
}

// A REG_DWORD only.
LSTATUS QwGetSettingsDword(const QxStr& section, const QxStr& name, DWORD& value,
                           SettingsScope scope);
inline LSTATUS QwGetMachineSettingsDword(const QxStr& section, const QxStr& name, DWORD& value) {
  return QwGetSettingsDword(section, name, value, SettingsScope::kMachine);
}
inline LSTATUS QwGetUserSettingsDword(const QxStr& section, const QxStr& name, DWORD& value) {
  return QwGetSettingsDword(section, name, value, SettingsScope::kUser);
}

// A REG_SZ or REG_EXPAND_SZ, unexpanded, of at most `size` bytes with its terminator.
LSTATUS QwGetSettingsString(const QxStr& section, const QxStr& name, QxStr& text,
                            SettingsScope scope, std::size_t size = MAX_PATH);
inline LSTATUS QwGetMachineSettingsString(const QxStr& section, const QxStr& name, QxStr& text,
                                          std::size_t size = MAX_PATH) {
  return QwGetSettingsString(section, name, text, SettingsScope::kMachine, size);
}
inline LSTATUS QwGetUserSettingsString(const QxStr& section, const QxStr& name, QxStr& text,
                                       std::size_t size = MAX_PATH) {
  return QwGetSettingsString(section, name, text, SettingsScope::kUser, size);
}
