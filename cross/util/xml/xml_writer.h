// Writing a tree as XML text: one element per line, indented by three blanks a level, with CR LF
// line ends. With escaping off, names, values and texts go out byte for byte as stored.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "cross/util/xml/xml_node.h"
#include "cross/util/xml/xml_records.h"

// Collects the text, and hands it to a sink in large pieces when it has one. A line feed becomes
// CR LF unless a CR is before it already, so a CR LF that a text holds stays one line break.
class XmlOutput {
 public:
  // False when the bytes could not be written.
  using Sink = std::function<bool(std::string_view bytes)>;

  // Keeps the whole text.
  XmlOutput() = default;
  explicit XmlOutput(Sink sink) : sink_(std::move(sink)) {}

  void Append(std::string_view text);
  void AppendBlanks(std::size_t count);
  // Hands what is collected to the sink; false when any piece so far failed.
  bool Flush();
  std::string_view GetText() const { return buffer_; }

 private:
  void FlushIfFull();

  std::string buffer_;
  Sink sink_;
  bool failed_ = false;
  bool after_cr_ = false;
};

// Writes the element and its subtree, its start tag indented for `level`. A CDATA text always goes
// out as CDATA: an end marker in it is split across two sections, and the control characters that
// no XML document can hold are left out, so that no stored text can change the document's shape.
void QwXMLWriteNode(const QwXMLNodeRecord* element, XmlOutput& output, int level, XmlEscape escape,
                    XmlIndent indent = XmlIndent::kYes);
// The XML declaration, then the root at level 0.
void QwXMLWriteDocument(const QwXMLDocument& document, XmlOutput& output, XmlEscape escape);
