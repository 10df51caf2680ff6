// What a page may read and write in the registry through the control, and what it may learn of
// the local agent. The roots are "HKLM" and "HKCU", spelt so.
#pragma once

#include "cross/util/base/win32.h"

#include <optional>

#include "cross/util/base/bytes.h"
#include "cross/util/text/qx_str.h"

// None, with IDS_ERR_INVALID_PARAMETER recorded, for any other root.
std::optional<HKEY> ParseRegistryRoot(const QxStr& root);

// Below "Software\Vantrell\": the data up to its first zero byte, whatever its type.
std::optional<QxStr> QxGetProductRegValue(HKEY root, const QxStr& key, const QxStr& name);
// Records why when the key can't be made or the value set.
bool QxSetProductRegValue(HKEY root, const QxStr& root_name, const QxStr& key, const QxStr& name,
                          const QxStr& data);

// Any key: the data as text by its type.
std::optional<QxStr> QxGetRegValueText(HKEY root, const QxStr& key, const QxStr& name);
// The type is "REG_DWORD" or "REG_SZ", in any case; a refusal goes to the repair service.
bool QxSetRegValueTyped(HKEY root, const QxStr& root_name, const QxStr& key, const QxStr& name,
                        DWORD type, const QxStr& data);
// A value, or the key itself when no value is named; a refusal goes to the repair service.
bool QxRegistryDelete(HKEY root, const QxStr& key, const QxStr& name);

// The text of a value's data by its type: strings as stored, a multi-string's strings on lines,
// a number in decimal, anything else as a hexadecimal dump of at most 4096 characters.
QxStr QxFormatRegValue(DWORD type, ByteView data);

// What GetZKCAgentInfo answers for a section and a name of the agent's information.
QxStr QxGetAgentInfo(const QxStr& section, const QxStr& name);
