// The file and registry work that the repair service does for the control when Windows refused it
// the rights. Each gives true when the service replied that it was done; a request whose texts are
// missing or too long for their fields is refused before anything is sent.
#pragma once

#include "cross/util/base/win32.h"

#include <string_view>

#include "cross/util/base/bytes.h"
#include "cross/util/repair/repair_records.h"
#include "cross/util/text/qx_str.h"

// These fit the repair entries of the file calls as they stand.
bool QwRepairCopyFile(const QxStr& source, const QxStr& destination);
bool QwRepairDeleteFile(const QxStr& path);
bool QwRepairCreateDirectory(const QxStr& path);

// Sets (kSetRegistry) or deletes (kDeleteRegistry) a value, or the key itself. A value's data of
// more than 4097 bytes goes as a large set, up to 8193, where the service is able to take it. A
// key has no type or data, but may name a value.
bool QwRepairRegistryRequest(QwRepairCommand command, QwRepairRegistryTarget target, HKEY root,
                             std::string_view key_path, std::string_view value_name,
                             DWORD value_type, ByteView data);
