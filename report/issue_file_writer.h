// Writing an issue document as a CIM-XML issue file, in the layout that the support server reads:
// UTF-8, CR LF line ends, three blanks of indentation per level.
#pragma once

#include <string>
#include <string_view>

#include "cross/util/text/qx_str.h"
#include "report/issue_document.h"

// The text of an issue file as it grows, element by element.
class CimXmlText {
 public:
  // `encode` puts every host and value in Base64.
  CimXmlText(QxStr issue_encoding, bool encode)
      : issue_encoding_(std::move(issue_encoding)), encode_(encode) {}

  struct Attribute {
    std::string_view name;
    std::string_view value;
    // Off for values that the value encoder must not touch; reserved characters are escaped all
    // the same, so that the file stays well-formed.
    bool encoded = true;
  };

  void Declaration();
  // An element whose children follow, up to its Close.
  void Open(int depth, std::string_view name, std::initializer_list<Attribute> attributes = {});
  void Close(int depth, std::string_view name);
  // An element without children or text.
  void Empty(int depth, std::string_view name, std::initializer_list<Attribute> attributes = {});
  // An element with a text on one line.
  void WithText(int depth, std::string_view name, std::string_view text);
  // A VALUE element with its attributes and the property's value.
  void Value(int depth, const QxCimProperty& property);

  bool IsEncoding() const { return encode_; }
  const std::string& GetText() const { return text_; }

 private:
  void StartTag(int depth, std::string_view name, std::initializer_list<Attribute> attributes);
  void AttributeText(std::string_view value, bool encoded);
  void ContentText(std::string_view value);
  void CDataText(std::string_view value);

  std::string text_;
  QxStr issue_encoding_;
  bool encode_;
};

// Writes the children of one VALUE.OBJECTWITHPATH, which stands at the given depth.
void QxWriteCimInstance(CimXmlText& out, int depth, const QxCimInstance& instance);

// The whole file, as QxWriteIssueFile writes it.
std::string QxFormatIssueFile(const QxIssueDocument& document);

// Writes beside the target and renames into place, so a failed write leaves the old file as it
// was. Ends the document's encoded form, which covers exactly one write. False on failure, with
// the thread's last error set.
bool QxWriteIssueFile(const QxStr& path, QxIssueDocument& document);

// The Base64 text of the text's bytes.
void QxEncodeBase64Value(std::string_view text, QxStr& result);
