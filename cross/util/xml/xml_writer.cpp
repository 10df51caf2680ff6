#include "cross/util/xml/xml_writer.h"

#include <algorithm>

#include "cross/util/text/xml_escape.h"

namespace {

constexpr std::size_t kIndentation = 3;
// Large enough that a sink is called seldom, small enough to cost nothing beside a tree.
constexpr std::size_t kFlushSize = 64 * 1024;
constexpr std::string_view kCDataStart = "<![CDATA[";
constexpr std::string_view kCDataEnd = "]]>";
// Ends one CDATA section between "]]" and ">" and opens the next, so that the text reads back
// whole.
constexpr std::string_view kCDataEndSplit = "]]]]><![CDATA[>";
constexpr std::string_view kDefaultVersion = "1.0";

class NodeWriter {
 public:
  NodeWriter(XmlOutput& output, XmlEscape escape, XmlIndent indent)
      : output_(output), escape_(escape), indent_(indent) {}

  void Write(const QwXMLNodeRecord* top, int level);

 private:
  static bool IsSelfClosing(const QwXMLNodeRecord* element) {
    return !element->text && !element->first_child && element->parent;
  }

  void WriteStart(const QwXMLNodeRecord* element, int level);
  void WriteEnd(const QwXMLNodeRecord* element, int level);
  void WriteCData(std::string_view text);
  void WriteText(std::string_view text);
  void Indent(int level) {
    if (indent_ == XmlIndent::kYes) output_.AppendBlanks(kIndentation * std::max(level, 0));
  }

  XmlOutput& output_;
  const XmlEscape escape_;
  const XmlIndent indent_;
  std::string escaped_;
};

void NodeWriter::Write(const QwXMLNodeRecord* top, int level) {
  // Down to the first child, then across and back up by the links, so that no depth of nesting
  // can exhaust the stack.
  const QwXMLNodeRecord* element = top;
  for (;;) {
    WriteStart(element, level);
    if (element->first_child) {
      element = element->first_child;
      ++level;
      continue;
    }
    WriteEnd(element, level);
    while (element != top && !element->next) {
      element = element->parent;
      WriteEnd(element, --level);
    }
    if (element == top) return;
    element = element->next;
  }
}

void NodeWriter::WriteStart(const QwXMLNodeRecord* element, int level) {
  Indent(level);
  output_.Append("<");
  output_.Append(element->name);
  for (const QwXMLAttrRecord* attribute = element->attributes.first; attribute;
       attribute = attribute->next) {
    output_.Append(" ");
    output_.Append(attribute->name);
    output_.Append("=\"");
    WriteText(attribute->value ? attribute->value : "");
    output_.Append("\"");
  }
  if (IsSelfClosing(element)) {
    output_.Append("/>\n");
  } else {
    output_.Append(element->text ? ">" : ">\n");
  }
}

void NodeWriter::WriteEnd(const QwXMLNodeRecord* element, int level) {
  if (IsSelfClosing(element)) return;
  if (element->text && element->cdata) {
    WriteCData(element->text);
  } else if (element->text) {
    WriteText(element->text);
  }
  if (!element->text || element->cdata) Indent(level);
  output_.Append("</");
  output_.Append(element->name);
  output_.Append(">\n");
}

// A CDATA section holds anything but its own end and the characters that no XML document can.
void NodeWriter::WriteCData(std::string_view text) {
  output_.Append("\n");
  output_.Append(kCDataStart);
  output_.Append("\n");
  escaped_.clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.substr(i, kCDataEnd.size()) == kCDataEnd) {
      escaped_ += kCDataEndSplit;
      i += kCDataEnd.size() - 1;
    } else if (!IsForbiddenInXml(text[i])) {
      escaped_ += text[i];
    }
  }
  output_.Append(escaped_);
  output_.Append("\n");
  output_.Append(kCDataEnd);
  output_.Append("\n");
}

void NodeWriter::WriteText(std::string_view text) {
  if (escape_ == XmlEscape::kNo) {
    output_.Append(text);
    return;
  }
  escaped_.clear();
  AppendEscapedXml(escaped_, text);
  output_.Append(escaped_);
}

// A version that a declaration can't hold as it stands is written as the default one.
std::string_view DeclaredVersion(const std::optional<std::string>& version) {
  const auto is_version_char = [](char ch) {
    return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') ||
           ch == '.' || ch == '_' || ch == ':' || ch == '-';
  };
  if (!version || version->empty() || !std::ranges::all_of(*version, is_version_char)) {
    return kDefaultVersion;
  }
  return *version;
}

}  // namespace

void XmlOutput::Append(std::string_view text) {
  for (std::size_t line_feed; (line_feed = text.find('\n')) != std::string_view::npos;) {
    const bool after_cr = line_feed ? text[line_feed - 1] == '\r' : after_cr_;
    buffer_.append(text.substr(0, line_feed));
    buffer_.append(after_cr ? "\n" : "\r\n");
    text.remove_prefix(line_feed + 1);
    after_cr_ = false;
  }
  if (!text.empty()) {
    buffer_.append(text);
    after_cr_ = text.back() == '\r';
  }
  FlushIfFull();
}

void XmlOutput::AppendBlanks(std::size_t count) {
  buffer_.append(count, ' ');
  if (count) after_cr_ = false;
  FlushIfFull();
}

void XmlOutput::FlushIfFull() {
  if (sink_ && buffer_.size() >= kFlushSize) Flush();
}

bool XmlOutput::Flush() {
  if (sink_ && !buffer_.empty()) {
    if (!failed_ && !sink_(buffer_)) failed_ = true;
    buffer_.clear();
  }
  return !failed_;
}

void QwXMLWriteNode(const QwXMLNodeRecord* element, XmlOutput& output, int level, XmlEscape escape,
                    XmlIndent indent) {
  if (element) NodeWriter(output, escape, indent).Write(element, level);
}

void QwXMLWriteDocument(const QwXMLDocument& document, XmlOutput& output, XmlEscape escape) {
  // The bytes are the tree's own, which is UTF-8 whatever a loaded declaration said.
  output.Append("<?xml version=\"");
  output.Append(DeclaredVersion(document.version));
  output.Append("\" encoding=\"UTF-8\" standalone=\"no\"?>\n\n");
  QwXMLWriteNode(document.root, output, 0, escape);
}
