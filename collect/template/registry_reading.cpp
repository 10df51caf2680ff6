#include "collect/template/registry_reading.h"

#include <algorithm>
#include <string>

#include "cross/util/diagnostics/errors.h"
#include "cross/util/text/hex.h"
#include "cross/util/text/multibyte.h"
#include "cross/util/textfiles/table_file.h"

namespace {

constexpr char kFieldSeparator = '|';
constexpr char kRootPrefix[] = "HKEY";
constexpr char kQuote = '"';
constexpr char kListSeparator = '\n';
// Each byte of other data takes two digits and a blank; the text never grows beyond this.
constexpr std::size_t kHexCharsPerByte = 3;
constexpr std::size_t kHexReserve = 2;
constexpr std::size_t kMaxHexText = 4096;

struct RootName {
  std::string_view name;
  HKEY root;
};
const RootName kRoots[] = {
    {"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
    {"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
    {"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
    {"HKEY_USERS", HKEY_USERS},
};

// Each zero between two strings becomes a line end; the list ends at the first empty string.
QxStr MultiStringText(ByteView data) {
  std::string text;
  for (std::size_t index = 0; index < data.size(); ++index) {
    if (data[index] != 0) {
      text += static_cast<char>(data[index]);
      continue;
    }
    if (index + 1 >= data.size() || data[index + 1] == 0) break;
    text += kListSeparator;
  }
  return QxStr(text);
}

}  // namespace

std::optional<QxRegistryPath> QxParseRegistryKeyPath(std::string_view text) {
  const QxKVList fields = QxSplitToList(text, kFieldSeparator);
  QxRegistryPath path;
  const QxStr root = fields.GetIndexedValue(0).value_or("");
  for (const RootName& entry : kRoots) {
    if (EqualsNoCase(root, entry.name)) path.root = entry.root;
  }
  if (!path.root) return std::nullopt;
  path.subkey = fields.GetIndexedValue(1).value_or("");
  path.value_name = fields.GetIndexedValue(2).value_or("");
  return path;
}

QxStr QxRegistryPart(std::string_view expression) {
  if (expression.starts_with(kQuote)) expression.remove_prefix(1);
  if (expression.ends_with(kQuote)) expression.remove_suffix(1);
  const std::size_t start = QwStrFindNoCase(expression, kRootPrefix);
  return start == kNotFound ? QxStr() : QxStr(expression.substr(start));
}

QxTemplateValue QxRegistryDataValue(const RegValue& data) {
  switch (data.type) {
    case REG_SZ:
    case REG_EXPAND_SZ: return {data.ToText()};
    case REG_MULTI_SZ: return {MultiStringText(data.data)};
    case REG_DWORD:
    case REG_DWORD_BIG_ENDIAN:
      return {QxStr::Format("%ld", static_cast<long>(data.ToDword())), kCimTypeUint64};
    default: {
      const std::size_t size =
          std::min(data.data.size() * kHexCharsPerByte + kHexReserve, kMaxHexText);
      return {QwHexDump(data.data, HexCount::kWithout, size)};
    }
  }
}

QxStr QxFormatSystemError(DWORD code) { return GetSystemMessage(code); }

bool QxReadRegistryValue(CKlTempParser& parser, const QxRegistryPath& path,
                         QxTemplateValue& value) {
  value.type = kCimTypeString;
  const RegKey key = RegKey::Open(path.root, path.subkey, KEY_READ);
  if (!key) {
    parser.SetError(key.GetStatus(), QxFormatSystemError(key.GetStatus()));
    return false;
  }
  return QxReadRegistryValue(key, path.value_name, value);
}

bool QxReadRegistryValue(const RegKey& key, const QxStr& name, QxTemplateValue& value) {
  const std::optional<RegValue> data = key.Read(name);
  if (!data) return false;
  value = QxRegistryDataValue(*data);
  return true;
}
