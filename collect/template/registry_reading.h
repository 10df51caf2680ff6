// The registry as the template's commands read it: a key path written with "|" between its root,
// subkey and value name, and a value's data as the text and CIM type of a property.
#pragma once

#include "cross/util/base/win32.h"

#include <optional>
#include <string_view>

#include "collect/template/temp_parser.h"
#include "cross/util/config/reg_key.h"

inline constexpr char kCimTypeUint64[] = "uint64";

struct QxRegistryPath {
  HKEY root = nullptr;
  QxStr subkey;
  QxStr value_name;
};

// Fields cut at "|" and line ends: a root of its long name ("HKEY_LOCAL_MACHINE"...), the subkey
// and the value name. None for any other root.
std::optional<QxRegistryPath> QxParseRegistryKeyPath(std::string_view text);
// What a value command's expression names in the registry: the text from its first "HKEY" on,
// once the quotes about the whole expression are gone; empty without one.
QxStr QxRegistryPart(std::string_view expression);

// Text as stored, lists a line each, numbers as signed decimals, anything else in hexadecimal.
QxTemplateValue QxRegistryDataValue(const RegValue& data);

// Windows' own text for the code, with its line end.
QxStr QxFormatSystemError(DWORD code);

// These give false when the value can't be read. A key that can't be opened also leaves its code
// and text as the engine's error.
bool QxReadRegistryValue(CKlTempParser& parser, const QxRegistryPath& path, QxTemplateValue& value);
bool QxReadRegistryValue(const RegKey& key, const QxStr& name, QxTemplateValue& value);
