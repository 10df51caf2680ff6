// Literal instances: a VALUE.OBJECTWITHPATH of the template, with its nested scripts replaced by
// what they give. The instance is built as a copy of the template's element, so that the
// template's texts and the values of expressions stay data: only script output is markup.
#include "collect/template/temp_parser.h"
#include "cross/util/text/multibyte.h"
#include "report/issue_file_reader.h"

namespace {

constexpr char kScriptElement[] = "SCRIPT";
constexpr char kInstanceElement[] = "INSTANCE";
constexpr char kErrorNoAttribute[] = "ErrorNo";
constexpr char kErrorMessageAttribute[] = "ErrorMessage";
constexpr std::size_t kMaxErrorMessage = 260;
// Script output may hold several elements, and XML wants one root around them.
constexpr char kOutputRootOpen[] = "<rootroot>";
constexpr char kOutputRootClose[] = "</rootroot>";

void CopyAttributesAndText(const QwXMLNode& source, QwXMLNode copy) {
  QwXMLAttrEnum attribute = source.EnumAttributes();
  while (attribute.Next()) copy.SetAttribute(attribute.GetName(), attribute.GetValue());
  const QxStr text = source.GetText();
  if (!text.IsEmpty()) copy.SetText(text, source.IsCData() ? XmlText::kCData : XmlText::kPlain);
}

void CopyElement(const QwXMLNode& source, QwXMLNode copy) {
  CopyAttributesAndText(source, copy);
  for (QwXMLNode child = source.GetFirstChild(); child.IsValid();
       child = source.GetNextChild(child)) {
    CopyElement(child, copy.AddChild(child.GetName()));
  }
}

// The element holds one text, so what a script gives joins the text it has.
void AppendText(QwXMLNode element, const QxStr& text) {
  if (text.IsEmpty()) return;
  const QxStr existing = element.GetText();
  element.SetText(existing.IsEmpty() ? text : existing + text, XmlText::kPlain);
}

}  // namespace

bool QxLoadScriptMarkup(std::string_view output, QwXMLTree& tree) {
  return tree.LoadBuffer(kOutputRootOpen + QxStr(output) + kOutputRootClose, XmlTrim::kYes) &&
         tree.IsValid();
}

bool CKlTempParser::ReadValueObject(const QwXMLNode& object) {
  QwXMLTree expanded;
  expanded.Create();
  QwXMLNode root = expanded.CreateRoot(object.GetName());
  CopyAttributesAndText(object, root);
  bool well_formed = true;
  for (QwXMLNode child = object.GetFirstChild(); child.IsValid();
       child = object.GetNextChild(child)) {
    well_formed = CopyExpanded(child, root) && well_formed;
  }
  return well_formed && ReadInstance(root);
}

bool CKlTempParser::CopyExpanded(const QwXMLNode& source, QwXMLNode parent) {
  if (EqualsNoCase(source.GetName(), kScriptElement)) return AppendScriptOutput(source, parent);
  QwXMLNode copy = parent.AddChild(source.GetName());
  CopyAttributesAndText(source, copy);
  bool well_formed = true;
  for (QwXMLNode child = source.GetFirstChild(); child.IsValid();
       child = source.GetNextChild(child)) {
    well_formed = CopyExpanded(child, copy) && well_formed;
  }
  return well_formed;
}

bool CKlTempParser::AppendScriptOutput(const QwXMLNode& script, QwXMLNode parent) {
  QxTemplateValue output;
  if (!RunScript(GetScriptLanguage(script), script.GetText(), output) &&
      script_language_ != kScriptNone) {
    parent.SetAttribute(kErrorNoAttribute, QxStr::Format("%d", error_number_));
    parent.SetAttribute(kErrorMessageAttribute, CutToLength(error_text_, kMaxErrorMessage));
  }
  // The script's own children stay, ahead of what it gave, and the scripts among them run too.
  bool well_formed = true;
  for (QwXMLNode child = script.GetFirstChild(); child.IsValid();
       child = script.GetNextChild(child)) {
    well_formed = CopyExpanded(child, parent) && well_formed;
  }
  if (!output.raw) {
    AppendText(parent, output.text);
    return well_formed;
  }
  // Markup: its elements join the parent where the script stood, and its loose text the text.
  QwXMLTree markup;
  if (!QxLoadScriptMarkup(output.text, markup)) return false;
  const QwXMLNode wrapper = markup.GetRoot();
  AppendText(parent, wrapper.GetText());
  for (QwXMLNode child = wrapper.GetFirstChild(); child.IsValid();
       child = wrapper.GetNextChild(child)) {
    CopyElement(child, parent.AddChild(child.GetName()));
  }
  return well_formed;
}

bool CKlTempParser::ReadInstance(const QwXMLNode& object) {
  auto instance = std::make_unique<QxCimInstance>();
  QxStr error;
  if (QxReadCimInstance(object, *instance, error) == kIssueReadFailed) return false;
  // An INSTANCE given alone states only its class: it is still an instance of that class on this
  // machine, which the report lists, and a page chooses, under the class's name.
  if (EqualsNoCase(object.GetName(), kInstanceElement)) {
    instance->className = instance->instanceClassName;
    instance->host = summary_.hostName;
  }
  document_->AddInstance(std::move(instance));
  return true;
}
