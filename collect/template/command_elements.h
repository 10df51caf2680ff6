// What the element commands read from their elements: the attributes that every command shares,
// the text of the "SCRIPT" element that holds a command, and attributes by name.
#pragma once

#include "cross/util/keyvalue/kv_list.h"
#include "cross/util/xml/xml_node.h"

struct QxCommandTarget {
  QxStr name_space;
  QxStr class_name;
  QxStr key_value;
};

// "NAMESPACE", "CLASSNAME" and "KEYBINDINGVALUE", empty where missing.
QxCommandTarget QxReadCommandTarget(const QwXMLNode& element);
// The enclosing "SCRIPT" element's own text, which the commands inside it share.
QxStr QxScriptTextOf(const QwXMLNode& element);
// Every attribute in document order; of two names that differ only in case the first stays.
void QxReadAttributes(const QwXMLNode& element, QxKVList& attributes);
