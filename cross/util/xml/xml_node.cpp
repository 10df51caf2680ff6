#include "cross/util/xml/xml_node.h"

#include <new>

#include "cross/util/text/converted_text.h"
#include "cross/util/text/multibyte.h"
#include "cross/util/xml/xml_error.h"
#include "cross/util/xml/xml_text.h"
#include "cross/util/xml/xml_writer.h"

namespace {

using QwConvertedText::Utf8FromAnsi;

// The level of indentation at which an element's own XML text starts.
constexpr int kXmlFragmentLevel = 3;

// The tree's UTF-8 form of an ANSI text, in `converted` unless it is plain ASCII, which reads the
// same in both: a large report is mostly that, and is stored without a copy on the way.
std::string_view Stored(std::string_view text, std::string& converted) {
  if (IsAscii(text)) return text;
  converted = Utf8FromAnsi(text);
  return converted;
}

}  // namespace

QxStr QwXMLNode::GetName() const { return element_ ? AnsiFromStored(element_->name) : QxStr(); }

QxStr QwXMLNode::GetText() const {
  if (!element_ || !element_->text) return {};
  return QwXMLExpandProviderId(AnsiFromStored(element_->text));
}

std::wstring QwXMLNode::GetTextW() const {
  if (!element_ || !element_->text) return {};
  return QwConvertedText::WideFromUtf8(element_->text);
}

QwXMLNodeEnum QwXMLNode::EnumNodes() const { return QwXMLNodeEnum(element_); }

std::optional<QxStr> QwXMLNode::QueryAttribute(std::string_view name) const {
  if (!element_) return std::nullopt;
  std::string converted;
  const QwXMLAttrRecord* const attribute = FindAttribute(element_, Stored(name, converted));
  if (!attribute || !attribute->value) return std::nullopt;
  return QwXMLExpandProviderId(AnsiFromStored(attribute->value));
}

bool QwXMLNode::FindChildren(std::string_view name, QwXMLNodeList& list) const {
  if (!element_) return false;
  std::string converted;
  const std::string_view wanted = Stored(name, converted);
  std::vector<QwXMLNodeRecord*> found;
  try {
    for (QwXMLNodeRecord* child = element_->first_child; child; child = child->next) {
      if (child->name == wanted) found.push_back(child);
    }
  } catch (const std::bad_alloc&) {
    QwXMLSetError(kXmlOutOfMemory);
    return false;
  }
  if (found.empty()) return false;
  list.Attach(std::move(found));
  return true;
}

QwXMLNode QwXMLNode::GetNextChild(const QwXMLNode& child) const {
  if (!element_) return {};
  return QwXMLNode(child.element_ ? child.element_->next : element_->first_child);
}

QwXMLNode QwXMLNode::GetFirstChild() const {
  return QwXMLNode(element_ ? element_->first_child : nullptr);
}

QwXMLNode QwXMLNode::GetParent() const { return QwXMLNode(element_ ? element_->parent : nullptr); }

QwXMLNode QwXMLNode::AddChildWithText(std::string_view name, std::string_view text, XmlText form) {
  QwXMLNode child = AddChild(name);
  child.SetText(text, form);
  return child;
}

QwXMLNode QwXMLNode::AddChild(std::string_view name) {
  if (!element_) return {};
  std::string converted;
  QwXMLNodeRecord* const child = element_->document->NewElement(Stored(name, converted));
  if (child) AppendChild(element_, child);
  return QwXMLNode(child);
}

bool QwXMLNode::SetName(std::string_view name) {
  if (!element_) return false;
  std::string converted;
  const char* const interned = element_->document->InternName(Stored(name, converted));
  if (!interned) return false;
  element_->name = interned;
  return true;
}

bool QwXMLNode::SetText(std::string_view text, XmlText form) {
  if (!element_) return false;
  std::string converted;
  char* const copy = element_->document->CopyText(Stored(text, converted));
  if (!copy) return false;
  element_->document->FreeText(element_->text);
  element_->text = copy;
  element_->cdata = form == XmlText::kCData;
  return true;
}

bool QwXMLNode::Delete() {
  if (!element_) return false;
  UnlinkElement(element_);
  element_->document->FreeElement(element_);
  element_ = nullptr;
  return true;
}

bool QwXMLNode::DeleteChildren(std::string_view name) {
  if (!element_) return false;
  std::string converted;
  const std::string_view wanted = Stored(name, converted);
  for (QwXMLNodeRecord* child = element_->first_child; child;) {
    QwXMLNode doomed(child);
    child = child->next;
    if (doomed.element_->name == wanted) doomed.Delete();
  }
  return true;
}

QwXMLAttr QwXMLNode::SetAttribute(std::string_view name, std::string_view value) {
  if (!element_) return {};
  std::string converted_name;
  std::string converted_value;
  const std::string_view stored_name = Stored(name, converted_name);
  QwXMLAttrRecord* const attribute =
      element_->document->NewAttribute(stored_name, Stored(value, converted_value));
  if (!attribute) return {};
  if (QwXMLAttrRecord* const old = FindAttribute(element_, stored_name)) {
    ReplaceAttribute(element_, old, attribute);
    element_->document->FreeAttribute(old);
  } else {
    AppendAttribute(element_, attribute);
  }
  return QwXMLAttr(attribute);
}

bool QwXMLNode::RemoveAttribute(std::string_view name) {
  if (!element_) return false;
  std::string converted;
  if (QwXMLAttrRecord* const attribute = FindAttribute(element_, Stored(name, converted))) {
    UnlinkAttribute(element_, attribute);
    element_->document->FreeAttribute(attribute);
  }
  return true;
}

void QwXMLNode::RemoveAllAttributes() {
  if (!element_) return;
  while (QwXMLAttrRecord* const attribute = element_->attributes.first) {
    UnlinkAttribute(element_, attribute);
    element_->document->FreeAttribute(attribute);
  }
}

std::optional<QxStr> QwXMLNode::GetXml(XmlEscape escape, XmlIndent indent) const {
  if (!element_) return std::nullopt;
  XmlOutput output;
  QwXMLWriteNode(element_, output, kXmlFragmentLevel, escape, indent);
  return QxStr(output.GetText());
}

QwXMLNodeEnum::QwXMLNodeEnum(QwXMLNodeRecord* start) : QwXMLNode(start), start_(start) {
  if (start) frames_.push_back({start, nullptr});
}

bool QwXMLNodeEnum::Enter(QwXMLEnumFrame& frame) {
  QwXMLNodeRecord* const child =
      frame.last_visited ? frame.last_visited->next : frame.element->first_child;
  if (!child) return false;
  frame.last_visited = child;
  element_ = child;
  frames_.push_back({child, nullptr});
  return true;
}

bool QwXMLNodeEnum::Next() {
  while (!frames_.empty()) {
    if (Enter(frames_.back())) return true;
    if (frames_.size() == 1) return false;
    frames_.pop_back();
  }
  return false;
}

bool QwXMLNodeEnum::NextSibling() {
  if (frames_.size() <= 1) return false;
  const QwXMLEnumFrame current = frames_.back();
  frames_.pop_back();
  if (Enter(frames_.back())) return true;
  frames_.push_back(current);
  return false;
}

bool QwXMLNodeEnum::FirstChild() { return !frames_.empty() && Enter(frames_.back()); }

void QwXMLNodeEnum::Reset() {
  if (frames_.empty()) return;
  frames_.resize(1);
  frames_.front().last_visited = nullptr;
  element_ = start_;
}

void QwXMLNodeList::Attach(std::vector<QwXMLNodeRecord*> items) {
  items_ = std::move(items);
  index_ = 0;
  element_ = nullptr;
}

bool QwXMLNodeList::Next() {
  if (index_ >= items_.size()) return false;
  element_ = items_[index_++];
  return element_ != nullptr;
}

void QwXMLNodeList::Reset() {
  index_ = 0;
  element_ = nullptr;
}
