// Enumeration commands over the registry: an instance for each value or subkey of a key, one for
// all values of a key, and the instances of a registry-pattern scan.
#include "collect/sources/reg_scan.h"
#include "collect/template/command_elements.h"
#include "collect/template/registry_reading.h"
#include "collect/template/temp_parser.h"
#include "cross/util/text/converted_text.h"
#include "cross/util/xml/xml_tree.h"

namespace {

constexpr char kKeyName[] = "KeyName";
constexpr char kValueName[] = "ValueName";
constexpr char kValueValue[] = "ValueValue";
constexpr char kSubKeyName[] = "SubKeyName";
constexpr char kErrorNoAttribute[] = "ErrorNo";
constexpr char kErrorMessageAttribute[] = "ErrorMessage";
constexpr DWORD kNameCapacity = 260;

QxValueAttributes ErrorAttributes(LSTATUS status) {
  return {{kErrorNoAttribute, QxStr::Format("%d", static_cast<int>(status))},
          {kErrorMessageAttribute, QxFormatSystemError(status)}};
}

// Why a key has no value to enumerate, such as ERROR_NO_MORE_ITEMS.
LSTATUS FirstValueStatus(const RegKey& key) {
  char name[kNameCapacity];
  DWORD length = kNameCapacity;
  const LSTATUS status =
      RegEnumValueA(key.Get(), 0, name, &length, nullptr, nullptr, nullptr, nullptr);
  // A first name too long for this buffer is still a value.
  return status == ERROR_MORE_DATA ? ERROR_SUCCESS : status;
}

}  // namespace

// A key that can't be opened gives one instance, which says why.
bool CKlTempParser::AddUnopenedKey(const QxCommandTarget& target, const QxRegistryPath& path,
                                   LSTATUS status) {
  QxCimInstance& instance =
      NewInstance(summary_.hostName, target.name_space, target.class_name, kKeyName, path.subkey);
  AddPropertyEx(instance, kKeyName, {path.subkey}, ErrorAttributes(status));
  return true;
}

bool CKlTempParser::DoRegEnumValue(const QwXMLNode& element) {
  const QxCommandTarget target = QxReadCommandTarget(element);
  const std::optional<QxRegistryPath> path = QxParseRegistryKeyPath(QxScriptTextOf(element));
  if (!path) return false;
  const RegKey key = RegKey::Open(path->root, path->subkey, KEY_READ);
  if (!key) return AddUnopenedKey(target, *path, key.GetStatus());
  // Names are read whole, however long, so that one long name hides none of those after it.
  for (const QxStr& name : key.GetValueNames()) {
    QxTemplateValue data;
    if (!QxReadRegistryValue(key, name, data)) continue;
    QxCimInstance& instance =
        NewInstance(summary_.hostName, target.name_space, target.class_name, kValueName, name);
    AddProperty(instance, kKeyName, {path->subkey});
    AddProperty(instance, kValueName, {name});
    AddProperty(instance, kValueValue, data);
  }
  return true;
}

bool CKlTempParser::DoRegEnumFixedValues(const QwXMLNode& element) {
  const QxCommandTarget target = QxReadCommandTarget(element);
  const std::optional<QxRegistryPath> path = QxParseRegistryKeyPath(QxScriptTextOf(element));
  if (!path) return false;
  QxCimInstance& instance =
      NewInstance(summary_.hostName, target.name_space, target.class_name, kKeyName, path->subkey);
  const RegKey key = RegKey::Open(path->root, path->subkey, KEY_READ);
  if (!key) {
    AddPropertyEx(instance, kKeyName, {path->subkey}, ErrorAttributes(key.GetStatus()));
    return true;
  }
  const LSTATUS first = FirstValueStatus(key);
  if (first != ERROR_SUCCESS) {
    AddPropertyEx(instance, kValueName, {}, ErrorAttributes(first));
    return true;
  }
  AddProperty(instance, kKeyName, {path->subkey});
  for (const QxStr& name : key.GetValueNames()) {
    QxTemplateValue data;
    if (QxReadRegistryValue(key, name, data)) AddProperty(instance, name, data);
  }
  return true;
}

bool CKlTempParser::DoRegEnumKey(const QwXMLNode& element) {
  const QxCommandTarget target = QxReadCommandTarget(element);
  const std::optional<QxRegistryPath> path = QxParseRegistryKeyPath(QxScriptTextOf(element));
  if (!path) return false;
  const RegKey key = RegKey::Open(path->root, path->subkey, KEY_READ);
  if (!key) return AddUnopenedKey(target, *path, key.GetStatus());
  for (const QxStr& name : key.GetSubkeyNames()) {
    QxCimInstance& instance =
        NewInstance(summary_.hostName, target.name_space, target.class_name, kSubKeyName, name);
    AddProperty(instance, kSubKeyName, {name});
    AddProperty(instance, kKeyName, {path->subkey});
  }
  return true;
}

bool CKlTempParser::DoRegWildcard(const QwXMLNode& element) {
  const QxCommandTarget target = QxReadCommandTarget(element);
  QxKVList attributes;
  QxReadAttributes(element, attributes);
  const QwXMLNode first = element.GetFirstChild();
  // Written as markup again, so that the template's own "&amp;" stays one, and in ANSI like the
  // scanner's macro values, which come escaped for the same reading. Blanks between its elements
  // are trimmed away on reading, so it goes without indentation.
  const QxStr instance_template =
      first.IsValid() ? QwConvertedText::AnsiFromUtf8(
                            first.GetXml(XmlEscape::kYes, XmlIndent::kNo).value_or(""))
                      : QxStr();
  bool all_read = true;
  QxRegScanPattern(summary_.hostName, summary_.userName, attributes, instance_template,
                   [&](const QxStr& result) {
                     QwXMLTree tree;
                     all_read = tree.LoadBuffer(result, XmlTrim::kYes) && tree.IsValid() &&
                                ReadInstance(tree.GetRoot(), target.name_space);
                     return all_read;
                   });
  return all_read;
}
