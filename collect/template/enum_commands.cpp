// Enumeration commands: the collected drives, running applications, environment and printers, and
// the values and subkeys of registry keys.
#include "collect/template/temp_parser.h"

// TODO: build the enumeration commands; until then each one fails its node and says so.
bool CKlTempParser::DoLogicalDiskEnum(const QwXMLNode&) { return Unavailable("LogicalDiskEnum"); }
bool CKlTempParser::DoAppEnum(const QwXMLNode&) { return Unavailable("AppEnum"); }
bool CKlTempParser::DoEnvEnum(const QwXMLNode&) { return Unavailable("EnvEnum"); }
bool CKlTempParser::DoPrinterEnum(const QwXMLNode&) { return Unavailable("PrinterEnum"); }
bool CKlTempParser::DoRegEnumValue(const QwXMLNode&) { return Unavailable("RegEnumValue"); }
bool CKlTempParser::DoRegEnumKey(const QwXMLNode&) { return Unavailable("RegEnumKey"); }
bool CKlTempParser::DoRegWildcard(const QwXMLNode&) { return Unavailable("RegWildcard"); }
bool CKlTempParser::DoRegEnumFixedValues(const QwXMLNode&) {
  return Unavailable("RegEnumFixedValues");
}
