// Literal instances: a VALUE.OBJECTWITHPATH of the template, with its nested scripts replaced by
// what they give. The instance is built as a copy of the template's element, so that the
// template's texts and the values of expressions stay data: only script output is markup.
#include <optional>
#include <vector>

#include "collect/template/temp_parser.h"
#include "cross/util/text/multibyte.h"
#include "report/issue_file_reader.h"

namespace {

constexpr char kScriptElement[] = "SCRIPT";
constexpr char kInstanceElement[] = "INSTANCE";
// The namespace of an instance that a template gave without one.
constexpr char kDefaultNamespace[] = "root";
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

// Copies the element's attributes, text and subtree below `copy`, walking by the tree's links so
// that no depth of nesting can exhaust the stack.
void CopyElement(const QwXMLNode& source, QwXMLNode copy) {
  CopyAttributesAndText(source, copy);
  // The copy of each ancestor of the element the walk stands on, by depth.
  std::vector<QwXMLNode> copies{copy};
  for (QwXMLNodeEnum walk = source.EnumNodes(); walk.Next();) {
    copies.resize(walk.GetDepth());
    copies.push_back(copies.back().AddChild(walk.GetName()));
    CopyAttributesAndText(walk, copies.back());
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
  return CopyExpanded(object, root) && ReadInstance(root);
}

// The walk goes down the template by its links, keeping for each level what its elements are
// copied into and, for a script, the output that follows its children there; so no depth of
// nesting, of the template or of a script's output, can exhaust the stack.
bool CKlTempParser::CopyExpanded(const QwXMLNode& source, QwXMLNode copy) {
  struct Level {
    QwXMLNode target;                       // where the children of the element at this level go
    std::optional<QxTemplateValue> output;  // a script's, once its children are in
  };
  bool well_formed = true;
  std::vector<Level> levels;
  levels.push_back({copy, std::nullopt});
  // A level is done when the walk comes back above it.
  const auto finish_to = [&](std::size_t depth) {
    while (levels.size() > depth) {
      if (levels.back().output) {
        well_formed =
            AppendScriptOutput(*levels.back().output, levels.back().target) && well_formed;
      }
      levels.pop_back();
    }
  };
  for (QwXMLNodeEnum walk = source.EnumNodes(); walk.Next();) {
    finish_to(walk.GetDepth());
    QwXMLNode parent = levels.back().target;
    if (EqualsNoCase(walk.GetName(), kScriptElement)) {
      // The script's own children stay, ahead of what it gave, and the scripts among them run too.
      levels.push_back({parent, RunNestedScript(walk, parent)});
    } else {
      QwXMLNode element = parent.AddChild(walk.GetName());
      CopyAttributesAndText(walk, element);
      levels.push_back({element, std::nullopt});
    }
  }
  finish_to(1);
  return well_formed;
}

QxTemplateValue CKlTempParser::RunNestedScript(const QwXMLNode& script, QwXMLNode parent) {
  QxTemplateValue output;
  if (!RunScript(GetScriptLanguage(script), script.GetText(), output) &&
      script_language_ != kScriptNone) {
    parent.SetAttribute(kErrorNoAttribute, QxStr::Format("%d", error_number_));
    parent.SetAttribute(kErrorMessageAttribute, CutToLength(error_text_, kMaxErrorMessage));
  }
  return output;
}

bool CKlTempParser::AppendScriptOutput(const QxTemplateValue& output, QwXMLNode parent) {
  if (!output.raw) {
    AppendText(parent, output.text);
    return true;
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
  return true;
}

bool CKlTempParser::ReadInstance(const QwXMLNode& object, const QxStr& name_space) {
  auto instance = std::make_unique<QxCimInstance>();
  QxStr error;
  if (QxReadCimInstance(object, *instance, error) == kIssueReadFailed) return false;
  // An INSTANCE given alone states only its class: it is still an instance of that class on this
  // machine, which the report lists, and a page chooses, under the class's name. CIM wants a
  // namespace in every instance's path.
  if (EqualsNoCase(object.GetName(), kInstanceElement)) {
    instance->className = instance->instanceClassName;
    instance->host = summary_.hostName;
    instance->namespaces = {name_space.IsEmpty() ? QxStr(kDefaultNamespace) : name_space};
  }
  document_->AddInstance(std::move(instance));
  return true;
}
