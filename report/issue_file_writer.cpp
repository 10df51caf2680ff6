#include "report/issue_file_writer.h"

#include "cross/util/codec/base64.h"
#include "cross/util/diagnostics/errors.h"
#include "cross/util/text/multibyte.h"
#include "cross/util/text/xml_escape.h"
#include "cross/util/xml/xml_error.h"
#include "report/value_encoder.h"

namespace {

// Reads the parser turns every line end and tab of an attribute into a blank; as character
// references they come back as they were.
QxStr KeepWhiteSpace(const QxStr& value) {
  if (value.View().find_first_of("\t\n\r") == std::string_view::npos) return value;
  QxStr kept;
  for (const char ch : value.View()) {
    switch (ch) {
      case '\t': kept += "&#9;"; break;
      case '\n': kept += "&#10;"; break;
      case '\r': kept += "&#13;"; break;
      default: kept += ch;
    }
  }
  return kept;
}

class TextForm {
 public:
  explicit TextForm(const IssueWriteForm& form) : form_(form) {}

  // Through the value encoder. Most of a report is plain ASCII with nothing to escape, which the
  // encoder would give back as it stands, so such a text is shared rather than copied.
  QxStr Encoded(const QxStr& text) const {
    if (IsAscii(text) && !NeedsXmlEscape(text)) return text;
    return EncodeXmlValueAs(text, form_.issue_encoding);
  }
  QxStr EncodedAttribute(const QxStr& text) const { return KeepWhiteSpace(Encoded(text)); }
  // As it stands, but for what XML reserves.
  QxStr PlainAttribute(std::string_view text) const {
    return KeepWhiteSpace(QxEscapeXmlText(text));
  }
  QxStr Host(const QxStr& host) const { return form_.encode ? Base64(host) : Encoded(host); }
  static QxStr Base64(const QxStr& text) {
    QxStr encoded;
    QxEncodeBase64Value(text, encoded);
    return encoded;
  }

  bool IsEncoding() const { return form_.encode; }

 private:
  const IssueWriteForm& form_;
};

void AddValue(QwXMLNode property_element, const QxCimProperty& property, const TextForm& form) {
  const XmlText kind = property.raw ? XmlText::kCData : XmlText::kPlain;
  QxStr text;
  if (form.IsEncoding()) {
    text = TextForm::Base64(property.value);
  } else {
    // The model writes a CDATA text so that it can't end its section early or hold what XML
    // can't, so a raw value needs no escaping.
    text = property.raw ? property.value : form.Encoded(property.value);
  }
  QwXMLNode value = property_element.AddChildWithText("VALUE", text, kind);
  if (form.IsEncoding()) value.SetAttribute(kEncodeAttribute, kEncodeBase64);
  for (const auto& [name, attribute] : property.valueAttributes) {
    // The mark of this write stands first, and once.
    if (form.IsEncoding() && name == kEncodeAttribute) continue;
    value.SetAttribute(name, form.PlainAttribute(attribute));
  }
}

}  // namespace

void QxWriteCimInstance(QwXMLNode object, const QxCimInstance& instance,
                        const IssueWriteForm& write_form) {
  const TextForm form(write_form);
  QwXMLNode path = object.AddChild("INSTANCEPATH");
  QwXMLNode namespace_path = path.AddChild("NAMESPACEPATH");
  namespace_path.AddChildWithText("HOST", form.Host(instance.host), XmlText::kPlain);
  QwXMLNode local_path = namespace_path.AddChild("LOCALNAMESPACEPATH");
  for (const QxStr& name : instance.namespaces) {
    local_path.AddChild("NAMESPACE").SetAttribute("NAME", form.EncodedAttribute(name));
  }
  QwXMLNode instance_name = path.AddChild("INSTANCENAME");
  instance_name.SetAttribute("CLASSNAME", form.EncodedAttribute(instance.className));
  QwXMLNode key_binding = instance_name.AddChild("KEYBINDING");
  key_binding.SetAttribute("NAME", form.EncodedAttribute(instance.keyName));
  key_binding.AddChildWithText("KEYVALUE", form.Encoded(instance.keyValue), XmlText::kPlain);

  QwXMLNode instance_element = object.AddChild("INSTANCE");
  instance_element.SetAttribute("CLASSNAME", form.EncodedAttribute(instance.instanceClassName));
  for (const auto& [name, property] : instance.properties) {
    QwXMLNode property_element = instance_element.AddChild("PROPERTY");
    property_element.SetAttribute("NAME", form.EncodedAttribute(property->name));
    property_element.SetAttribute("TYPE", form.EncodedAttribute(property->type));
    AddValue(property_element, *property, form);
  }
}

void QxBuildIssueTree(QwXMLTree& tree, const QxIssueDocument& document,
                      const IssueWriteForm& write_form) {
  const TextForm form(write_form);
  tree.Create();
  QwXMLNode root = tree.CreateRoot("UPLOADINFO");
  QwXMLNode upload = root.AddChild("UPLOADDATA");
  upload.SetAttribute("USERNAME", form.EncodedAttribute(document.userName));
  upload.SetAttribute("PRODUCTID", form.EncodedAttribute(document.productId));
  upload.SetAttribute("PRODUCTNAME", form.EncodedAttribute(document.productName));
  upload.SetAttribute("PROBLEMDESCRIPTION", form.EncodedAttribute(document.problemDescription));
  upload.SetAttribute("Severity", form.EncodedAttribute(document.severity));
  QwXMLNode snapshot = root.AddChild("DataCollection").AddChild("Snapshot");
  snapshot.SetAttribute("Timestamp", form.PlainAttribute(document.timestamp));
  QwXMLNode cim = snapshot.AddChild("CIM");
  cim.SetAttribute("CIMVERSION", form.PlainAttribute(document.cimVersion));
  cim.SetAttribute("DTDVERSION", form.PlainAttribute(document.dtdVersion));
  QwXMLNode group = cim.AddChild("DECLARATION").AddChild("DECLGROUP.WITHPATH");
  for (const auto& instance : document.GetInstances()) {
    QxWriteCimInstance(group.AddChild("VALUE.OBJECTWITHPATH"), *instance, write_form);
  }
}

bool QxWriteIssueFile(const QxStr& path, QxIssueDocument& document) {
  QwXMLSetError(kXmlNoError);
  QwXMLTree tree;
  QxBuildIssueTree(tree, document, {QxGetIssueEncoding(), document.encode});
  document.encode = false;
  // A tree that ran out of memory lacks some of the report, and must not replace the file.
  if (QwXMLGetError() == kXmlOutOfMemory) {
    QxRaiseError(kErrWriteFile, path);
    return false;
  }
  return tree.Save(path);
}

void QxEncodeBase64Value(std::string_view text, QxStr& result) {
  ZkcBase64 codec;
  codec.Encode(AsBytes(text));
  result = codec.GetText();
}
