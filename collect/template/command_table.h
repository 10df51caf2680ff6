// The one table of template commands: the element commands that add instances, the value commands
// that an expression names, and the markers that name neither.
#pragma once

#include <optional>
#include <span>
#include <string_view>

class CKlTempParser;
class QwXMLNode;
class QxStr;
struct QxTemplateValue;

enum QxCommandId : int {
  kCmdClass = 0,
  kCmdEndClass = 1,
  kCmdProperty = 2,
  kCmdEndProperty = 3,
  kCmdScript = 4,
  kCmdEndScript = 5,
  kCmdSelect = 6,
  kCmdUploadDataHeader = 7,
  kCmdUploadDataFooter = 8,
  kCmdLogicalDiskEnum = 9,
  kCmdAppEnum = 10,
  kCmdEnvEnum = 11,
  kCmdPrinterEnum = 12,
  kCmdRegEnumValue = 13,
  kCmdRegEnumKey = 14,
  kCmdRegQueryValue = 15,
  kCmdRegWildcard = 22,
  kCmdRegQueryDevice = 24,
  kCmdRegEnumFixedValues = 25,
  kCmdScanAllExe = 27,
  kCmdScanLnk = 28,
  kCmdUncEnum = 29,
  kCmdScanFile = 30,
  kCmdPingTest = 31,
  kCmdTestConnect = 32,
  kCmdFileProp = 33,
  kCmdRegQueryKey = 34,
  kCmdIniQueryValue = 35,
  kCmdMatchRegValue = 36,
  kCmdScanStrInFile = 37,
};

enum class QxCommandKind { kElement, kValue, kMarker };

using QxElementHandler = bool (CKlTempParser::*)(const QwXMLNode& element);
// The property name is for the commands whose value depends on it.
using QxValueHandler = bool (*)(CKlTempParser& parser, std::string_view text,
                                QxTemplateValue& value, QxStr& property_name);

struct QxCommandRow {
  std::string_view name;
  QxCommandId id;
  QxCommandKind kind;
  QxElementHandler element = nullptr;
  QxValueHandler value = nullptr;
};

// In the order of the search, which settles which row a text names.
std::span<const QxCommandRow> QxGetCommandTable();

// The first row whose name begins the text, the case ignored; none when no row does.
const QxCommandRow* QxFindCommand(std::string_view text);
std::optional<QxCommandId> QxLookupCommand(std::string_view text);
const QxCommandRow* QxFindCommandById(QxCommandId id);
