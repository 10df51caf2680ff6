// The "CLASS" command: one instance of the template's own class, with the summary's fields that
// its "SELECT" text asks for and a property for each "PROPERTY" child.
#include "collect/sysinfo/agent_version.h"
#include "collect/template/summary_fields.h"
#include "collect/template/temp_parser.h"
#include "cross/util/text/multibyte.h"

namespace {

constexpr char kNamespaceAttribute[] = "NAMESPACE";
constexpr char kClassNameAttribute[] = "CLASSNAME";
constexpr char kKeyValueAttribute[] = "KEYBINDINGVALUE";
constexpr char kPropertyElement[] = "PROPERTY";
constexpr char kPropertyNameAttribute[] = "PROPNAME";
constexpr char kKeyName[] = "Name";
constexpr char kSelectAll[] = "*";

}  // namespace

bool CKlTempParser::DoClass(const QwXMLNode& element) {
  const QxStr name_space = element.GetAttribute(kNamespaceAttribute);
  const QxStr class_name = element.GetAttribute(kClassNameAttribute);
  QxStr key_value = element.GetAttribute(kKeyValueAttribute);
  if (key_value.IsEmpty()) key_value = class_name;

  QxCimInstance& instance =
      NewInstance(summary_.hostName, name_space, class_name, kKeyName, key_value);
  AddProperty(instance, kKeyName, {key_value});
  DoSelect(instance, element.GetText());

  for (QwXMLNode child = element.GetFirstChild(); child.IsValid();
       child = element.GetNextChild(child)) {
    if (child.GetName() != kPropertyElement) continue;
    QxStr property_name = child.GetAttribute(kPropertyNameAttribute);
    QxTemplateValue value;
    if (EvalExpression(child.GetText(), value, property_name)) {
      AddProperty(instance, property_name, value);
    }
  }
  return true;
}

bool CKlTempParser::DoSelect(QxCimInstance& instance, std::string_view text) {
  if (QxLookupCommand(text) == kCmdSelect) AddSummaryInstance(instance, text);
  return true;
}

bool CKlTempParser::AddSummaryInstance(QxCimInstance& instance, std::string_view text) {
  const bool all = text.find(kSelectAll) != std::string_view::npos;
  for (const QxSummaryRow& row : QxGetSummaryRows()) {
    // Selectors are found inside longer words too, so "DateTime" selects "Time" as well.
    if (!all && text.find(row.selector) == std::string_view::npos) continue;
    QxStr value;
    switch (row.value) {
      case QxSummaryValue::kField: value = summary_.*row.field; break;
      case QxSummaryValue::kSwapFile: value = QxFormatSwapFile(summary_); break;
      case QxSummaryValue::kAgentVersion: value = AgentVersion(); break;
      case QxSummaryValue::kClientVersion: value = ClientVersion(); break;
    }
    AddProperty(instance, QxStr(row.property), {value, QxStr(row.type)});
  }
  return true;
}

// Both read a program's version from disk, which a large template would otherwise do per instance.
const QxStr& CKlTempParser::AgentVersion() {
  if (!agent_version_) agent_version_ = QxGetAgentVersion();
  return *agent_version_;
}

const QxStr& CKlTempParser::ClientVersion() {
  if (!client_version_) client_version_ = QxGetAgentCommandVersion();
  return *client_version_;
}
