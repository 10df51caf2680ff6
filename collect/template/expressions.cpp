// Value expressions: a value command, a summary field by name, a collected value by its key, or
// the text itself.
#include "collect/template/summary_fields.h"
#include "collect/template/temp_parser.h"
#include "cross/util/text/multibyte.h"

bool CKlTempParser::EvalExpression(std::string_view text, QxTemplateValue& value,
                                   QxStr& property_name) {
  value = {QxStr(text)};
  if (text.empty()) return true;
  if (const std::optional<QxCommandId> id = QxLookupCommand(text)) {
    return EvalCommand(*id, text, value, property_name);
  }
  return GetSummaryValue(text, value.text);
}

bool CKlTempParser::EvalCommand(QxCommandId id, std::string_view text, QxTemplateValue& value,
                                QxStr& property_name) {
  value = {};
  if (text.empty()) return false;
  const QxCommandRow* const row = QxFindCommandById(id);
  if (!row || !row->value) return false;
  if (!row->value(*this, text, value, property_name)) {
    value = {};
    return false;
  }
  return true;
}

bool CKlTempParser::GetSummaryValue(std::string_view text, QxStr& value) {
  if (const QxSummaryRow* const row = QxFindSummaryRow(text)) {
    switch (row->value) {
      case QxSummaryValue::kField: value = summary_.*row->field; return true;
      case QxSummaryValue::kSwapFile:
        value = summary_.pageFileLocation.IsEmpty() ? QxStr(text) : QxFormatSwapFile(summary_);
        return true;
      case QxSummaryValue::kAgentVersion: value = AgentVersion(); return true;
      case QxSummaryValue::kClientVersion: value = ClientVersion(); return true;
    }
  }

  // The first set that has the key answers, with the last value of that key in it.
  for (QxSysInfo* set = tree_.FindFirst(kSysInfoAll); set; set = tree_.FindNext(kSysInfoAll)) {
    std::optional<QxStr> found;
    QxSysValue entry;
    for (bool more = set->GetFirst(entry); more; more = set->GetNext(entry)) {
      if (EqualsNoCase(entry.key, text)) found = entry.value;
    }
    if (found) {
      value = *found;
      return true;
    }
  }
  value = QxStr(text);
  return true;
}

bool CKlTempParser::EvalValueText(std::string_view text, QxStr& value) {
  QxTemplateValue result;
  QxStr no_property;
  const bool evaluated = EvalExpression(text, result, no_property);
  value = result.text;
  return evaluated;
}
