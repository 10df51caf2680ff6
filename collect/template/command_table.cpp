#include "collect/template/command_table.h"

#include <array>

#include "collect/template/temp_parser.h"
#include "cross/util/text/multibyte.h"

namespace {

// The value commands take what they need of the request.
bool RegQueryValue(CKlTempParser& parser, std::string_view text, QxTemplateValue& value, QxStr&) {
  return parser.EvalRegQueryValue(text, value);
}
bool RegQueryKey(CKlTempParser& parser, std::string_view text, QxTemplateValue& value, QxStr&) {
  return parser.EvalRegQueryKey(text, value);
}
bool RegQueryDevice(CKlTempParser& parser, std::string_view text, QxTemplateValue& value,
                    QxStr& property_name) {
  return parser.EvalRegQueryDevice(text, value, property_name);
}
bool UncEnum(CKlTempParser& parser, std::string_view text, QxTemplateValue& value, QxStr&) {
  return parser.EvalUncEnum(text, value);
}
bool PingTest(CKlTempParser& parser, std::string_view text, QxTemplateValue& value, QxStr&) {
  return parser.EvalPingTest(text, value);
}
bool TestConnect(CKlTempParser& parser, std::string_view text, QxTemplateValue& value, QxStr&) {
  return parser.EvalTestConnect(text, value);
}
bool IniQueryValue(CKlTempParser& parser, std::string_view text, QxTemplateValue& value, QxStr&) {
  return parser.EvalIniQueryValue(text, value);
}
bool MatchRegValue(CKlTempParser& parser, std::string_view text, QxTemplateValue& value, QxStr&) {
  return parser.EvalMatchRegValue(text, value);
}

using enum QxCommandKind;
using P = CKlTempParser;

// A text names the first row whose name begins it, so templates depend on this order.
constexpr std::array kCommands = {
    QxCommandRow{"AppEnum", kCmdAppEnum, kElement, &P::DoAppEnum},
    QxCommandRow{"EnvEnum", kCmdEnvEnum, kElement, &P::DoEnvEnum},
    QxCommandRow{"PrinterEnum", kCmdPrinterEnum, kElement, &P::DoPrinterEnum},
    QxCommandRow{"LogicalDiskEnum", kCmdLogicalDiskEnum, kElement, &P::DoLogicalDiskEnum},
    QxCommandRow{"UncEnum", kCmdUncEnum, kValue, nullptr, UncEnum},
    QxCommandRow{"RegEnumValue", kCmdRegEnumValue, kElement, &P::DoRegEnumValue},
    QxCommandRow{"RegEnumFixedValues", kCmdRegEnumFixedValues, kElement, &P::DoRegEnumFixedValues},
    QxCommandRow{"RegEnumKey", kCmdRegEnumKey, kElement, &P::DoRegEnumKey},
    QxCommandRow{"RegWildcard", kCmdRegWildcard, kElement, &P::DoRegWildcard},
    QxCommandRow{"ScanStrInFile", kCmdScanStrInFile, kElement, &P::DoScanStrInFile},
    QxCommandRow{"RegQueryValue", kCmdRegQueryValue, kValue, nullptr, RegQueryValue},
    QxCommandRow{"RegQueryKey", kCmdRegQueryKey, kValue, nullptr, RegQueryKey},
    QxCommandRow{"RegQueryDevice", kCmdRegQueryDevice, kValue, nullptr, RegQueryDevice},
    QxCommandRow{"/CLASS", kCmdEndClass, kMarker},
    QxCommandRow{"CLASS", kCmdClass, kElement, &P::DoClass},
    QxCommandRow{"/PROPERTY", kCmdEndProperty, kMarker},
    QxCommandRow{"PROPERTY", kCmdProperty, kMarker},
    QxCommandRow{"UPLOADDATAHEADER", kCmdUploadDataHeader, kMarker},
    QxCommandRow{"UPLOADDATAFOOTER", kCmdUploadDataFooter, kMarker},
    QxCommandRow{"SELECT", kCmdSelect, kMarker},
    QxCommandRow{"/SCRIPT", kCmdEndScript, kMarker},
    QxCommandRow{"SCRIPT", kCmdScript, kMarker},
    QxCommandRow{"ScanAllExe", kCmdScanAllExe, kElement, &P::DoScanAllExe},
    QxCommandRow{"ScanLnk", kCmdScanLnk, kElement, &P::DoScanLnk},
    QxCommandRow{"ScanFile", kCmdScanFile, kElement, &P::DoScanFile},
    QxCommandRow{"PingTest", kCmdPingTest, kValue, nullptr, PingTest},
    QxCommandRow{"TestConnect", kCmdTestConnect, kValue, nullptr, TestConnect},
    QxCommandRow{"FileProp", kCmdFileProp, kElement, &P::DoFileProp},
    QxCommandRow{"IniQueryValue", kCmdIniQueryValue, kValue, nullptr, IniQueryValue},
    QxCommandRow{"MatchRegValue", kCmdMatchRegValue, kValue, nullptr, MatchRegValue},
};

}  // namespace

std::span<const QxCommandRow> QxGetCommandTable() { return kCommands; }

const QxCommandRow* QxFindCommand(std::string_view text) {
  for (const QxCommandRow& row : kCommands) {
    if (QwStrStartsWith(text, row.name, Case::kIgnore)) return &row;
  }
  return nullptr;
}

std::optional<QxCommandId> QxLookupCommand(std::string_view text) {
  const QxCommandRow* const row = QxFindCommand(text);
  return row ? std::optional(row->id) : std::nullopt;
}

const QxCommandRow* QxFindCommandById(QxCommandId id) {
  for (const QxCommandRow& row : kCommands) {
    if (row.id == id) return &row;
  }
  return nullptr;
}
