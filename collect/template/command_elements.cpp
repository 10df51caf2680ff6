#include "collect/template/command_elements.h"

#include "cross/util/xml/xml_attr.h"

namespace {

constexpr char kNamespaceAttribute[] = "NAMESPACE";
constexpr char kClassNameAttribute[] = "CLASSNAME";
constexpr char kKeyValueAttribute[] = "KEYBINDINGVALUE";

}  // namespace

QxCommandTarget QxReadCommandTarget(const QwXMLNode& element) {
  return {element.GetAttribute(kNamespaceAttribute), element.GetAttribute(kClassNameAttribute),
          element.GetAttribute(kKeyValueAttribute)};
}

QxStr QxScriptTextOf(const QwXMLNode& element) {
  const QwXMLNode script = element.GetParent();
  return script.IsValid() ? script.GetText() : QxStr();
}

void QxReadAttributes(const QwXMLNode& element, QxKVList& attributes) {
  QwXMLAttrEnum attribute = element.EnumAttributes();
  while (attribute.Next()) attributes.AddValue(attribute.GetName(), attribute.GetValue());
}
