// WQL blocks: each "CLASS" child of the script is a WMI query whose objects become instances.
#include "collect/sources/wmi_query.h"
#include "collect/template/temp_parser.h"

namespace {

constexpr char kClassElement[] = "CLASS";
constexpr char kNamespaceAttribute[] = "NAMESPACE";
constexpr char kClassNameAttribute[] = "CLASSNAME";
constexpr char kKeyNameAttribute[] = "KEYBINDINGNAME";
constexpr char kKeyValueAttribute[] = "KEYBINDINGVALUE";

}  // namespace

bool CKlTempParser::RunWqlScript(const QwXMLNode& script) {
  QwXMLNodeList queries;
  if (!script.FindChildren(kClassElement, queries) || queries.GetCount() == 0) return false;
  while (queries.Next()) {
    const QxStr name_space = queries.GetAttribute(kNamespaceAttribute);
    const QxStr class_name = queries.GetAttribute(kClassNameAttribute);
    const QxStr key_name = queries.GetAttribute(kKeyNameAttribute);
    const QxStr key_value = queries.GetAttribute(kKeyValueAttribute);
    const HRESULT result =
        QxWmiQuery(queries.GetText(), kWmiReturnImmediately, [&](ISWbemObject& object) {
          const QxWmiBinding key = QxWmiKeyBinding(&object, class_name, key_name, key_value);
          // The instance is in the report before its properties, so it stays when they fail.
          QxCimInstance& instance =
              NewInstance(summary_.hostName, name_space, class_name, key.name, key.value);
          return QxWmiReadObject(object, instance);
        });
    // WMI that fails ends the block, and what it gave until then stays; the node still succeeds.
    if (FAILED(result)) break;
  }
  return true;
}
