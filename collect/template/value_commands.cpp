// Value commands: registry data, keys and patterns, the machine's devices, and values of
// sectioned key/value files.
#include "collect/sysinfo/device_checks.h"
#include "collect/template/file_paths.h"
#include "collect/template/registry_reading.h"
#include "collect/template/temp_parser.h"
#include "cross/util/folders/dir_macros.h"
#include "cross/util/net/network_cards.h"
#include "cross/util/paths/path.h"
#include "cross/util/text/multibyte.h"
#include "cross/util/text/string_util.h"
#include "cross/util/text/wildcard.h"
#include "cross/util/textfiles/kv_file.h"
#include "cross/util/textfiles/table_file.h"

namespace {

constexpr char kYes[] = "YES";
constexpr char kNo[] = "NO";
constexpr char kFieldSeparators[] = "|";
constexpr char kFieldSeparator = '|';
constexpr char kTrue[] = "true";
constexpr char kMacroMark = '%';
constexpr char kQuote = '"';
// The fields of a pattern match after the root, the subkey and the value name.
constexpr int kPatternField = 3;
constexpr int kResultField = 4;
constexpr int kCaseField = 5;

constexpr char kNetworkProperty[] = "NET";
constexpr char kNetworkListProperty[] = "NETDESC";
constexpr char kCdRomProperty[] = "CDROM";
constexpr char kUsbProperty[] = "USB";

constexpr DWORD kIniNotLoaded = ERROR_FILE_NOT_FOUND;
constexpr char kIniNotLoadedText[] = "Could not find the specified key";

struct IniArguments {
  QxStr path;
  QxStr section;
  QxStr key;
};

std::string_view Unquoted(std::string_view text) {
  if (text.starts_with(kQuote)) text.remove_prefix(1);
  if (text.ends_with(kQuote)) text.remove_suffix(1);
  return text;
}

QxStr FieldOf(const std::vector<QxStr>& fields, std::size_t index) {
  return index < fields.size() ? fields[index] : QxStr();
}

// System macros first, then a product directory such as "%DirContent%" at the start.
QxStr ExpandIniPath(const QxStr& path) {
  return QxExpandProductDir(
      QxStr(CutToLength(QwExpandDirMacros(path).value_or(path), kPathCapacity)));
}

IniArguments ParseIniArgs(std::string_view text) {
  const std::vector<QxStr> fields =
      QwSplitQuoted(Unquoted(text), kFieldSeparators).value_or(std::vector<QxStr>{});
  IniArguments arguments{FieldOf(fields, 1), FieldOf(fields, 2), FieldOf(fields, 3)};
  if (arguments.path.Find(kMacroMark) != kNotFound) arguments.path = ExpandIniPath(arguments.path);
  return arguments;
}

bool ReadIniValue(CKlTempParser& parser, const IniArguments& arguments, QxTemplateValue& value) {
  value.type = kCimTypeString;
  const std::optional<QxKVList> section = QxLoadKVSection(arguments.path, arguments.section);
  if (!section) {
    parser.SetError(kIniNotLoaded, kIniNotLoadedText);
    return false;
  }
  const std::optional<QxStr> found = section->GetValue(arguments.key);
  if (!found) return false;
  value.text = *found;
  return true;
}

}  // namespace

bool CKlTempParser::EvalRegQueryValue(std::string_view text, QxTemplateValue& value) {
  const std::optional<QxRegistryPath> path = QxParseRegistryKeyPath(QxRegistryPart(text));
  return path && QxReadRegistryValue(*this, *path, value);
}

bool CKlTempParser::EvalRegQueryKey(std::string_view text, QxTemplateValue& value) {
  value = {kNo};
  const std::optional<QxRegistryPath> path = QxParseRegistryKeyPath(QxRegistryPart(text));
  if (path && RegKey::Open(path->root, path->subkey, KEY_READ)) value.text = kYes;
  return true;
}

bool CKlTempParser::EvalMatchRegValue(std::string_view text, QxTemplateValue& value) {
  const QxStr registry = QxRegistryPart(text);
  const std::optional<QxRegistryPath> path = QxParseRegistryKeyPath(registry);
  if (!path || !QxReadRegistryValue(*this, *path, value)) return false;
  const QxKVList fields = QxSplitToList(registry, kFieldSeparator);
  const QxStr pattern = fields.GetIndexedValue(kPatternField).value_or("");
  const Case letter_case = EqualsNoCase(fields.GetIndexedValue(kCaseField).value_or(""), kTrue)
                               ? Case::kMatch
                               : Case::kIgnore;
  if (!QxWildcardMatch(value.text, pattern, letter_case)) return false;
  value.text = fields.GetIndexedValue(kResultField).value_or("");
  return true;
}

bool CKlTempParser::EvalRegQueryDevice(std::string_view, QxTemplateValue& value,
                                       QxStr& property_name) {
  value = {kNo};
  QxStr cards;
  if (EqualsNoCase(property_name, kNetworkProperty)) {
    if (QxGetNetworkCards(0, cards)) value.text = kYes;
  } else if (EqualsNoCase(property_name, kNetworkListProperty)) {
    QxGetNetworkCards(kCountCardsAgain, cards);
    value.text = cards;
  } else if (EqualsNoCase(property_name, kCdRomProperty)) {
    if (QxHasCdRomDrive()) value.text = kYes;
  } else if (EqualsNoCase(property_name, kUsbProperty)) {
    if (QxHasUsbRootHub()) value.text = kYes;
  }
  return true;
}

bool CKlTempParser::EvalIniQueryValue(std::string_view text, QxTemplateValue& value) {
  return ReadIniValue(*this, ParseIniArgs(text), value);
}
