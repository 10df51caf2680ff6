#include "report/issue_file_writer.h"

#include "cross/util/system/win32.h"

#include "cross/util/text/converted_text.h"
#include "cross/util/text/multibyte.h"
#include "cross/util/text/xml_escape.h"
#include "report/interim.h"
#include "report/value_encoder.h"

namespace {

constexpr char kDeclaration[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\r\n\r\n";
constexpr char kLineEnd[] = "\r\n";
constexpr int kIndentBlanks = 3;

// The depths of the file's elements, from UPLOADINFO down.
enum Depth {
  kUploadInfo,
  kDataCollection,
  kSnapshot,
  kCim,
  kDeclarationDepth,
  kDeclGroup,
  kObjectWithPath,
};

// Where a text stands decides how its white space must be written to come back as it was: an
// attribute value would turn every line end and tab into a blank, and the file's own line ends
// would double a CR LF in an element's text.
enum class Place { kAttribute, kContent };

void AppendWhiteSpace(std::string& out, char ch, Place place) {
  if (ch == '\r') {
    out += "&#13;";
  } else if (place == Place::kAttribute) {
    out += ch == '\n' ? "&#10;" : "&#9;";
  } else {
    out += ch == '\n' ? kLineEnd : "\t";
  }
}

// For a text already escaped: writes its white space for its place.
void AppendPlaced(std::string& out, std::string_view text, Place place) {
  std::size_t copied = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n' || text[i] == '\t') {
      out.append(text.substr(copied, i - copied));
      AppendWhiteSpace(out, text[i], place);
      copied = i + 1;
    }
  }
  out.append(text.substr(copied));
}

// The escaper and the placing in one pass, for ASCII, which needs no conversion.
void AppendEscapedAscii(std::string& out, std::string_view text, Place place) {
  std::size_t copied = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    if (ch > '\'' && ch != '<' && ch != '>') continue;
    const char* entity = nullptr;
    switch (ch) {
      case '"': entity = "&quot;"; break;
      case '&': entity = "&amp;"; break;
      case '\'': entity = "&apos;"; break;
      case '<': entity = "&lt;"; break;
      case '>': entity = "&gt;"; break;
      default:
        if (ch >= ' ') continue;
    }
    out.append(text.substr(copied, i - copied));
    copied = i + 1;
    if (entity) {
      out += entity;
    } else if (!IsForbiddenInXml(ch)) {
      AppendWhiteSpace(out, ch, place);
    }
  }
  out.append(text.substr(copied));
}

// Through the value encoder, or only the escaping of what XML reserves.
void AppendText(std::string& out, std::string_view text, Place place, bool encoded,
                const QxStr& issue_encoding) {
  if (IsAscii(text)) return AppendEscapedAscii(out, text, place);
  const QxStr escaped = encoded ? EncodeXmlValueAs(text, issue_encoding) : QxEscapeXmlText(text);
  AppendPlaced(out, QwConvertedText::Utf8FromAnsi(escaped), place);
}

}  // namespace

void CimXmlText::Declaration() { text_ += kDeclaration; }

void CimXmlText::StartTag(int depth, std::string_view name,
                          std::initializer_list<Attribute> attributes) {
  text_.append(depth * kIndentBlanks, ' ').append("<").append(name);
  for (const Attribute& attribute : attributes) {
    text_.append(" ").append(attribute.name).append("=\"");
    AttributeText(attribute.value, attribute.encoded);
    text_ += '"';
  }
}

void CimXmlText::Open(int depth, std::string_view name,
                      std::initializer_list<Attribute> attributes) {
  StartTag(depth, name, attributes);
  text_.append(">").append(kLineEnd);
}

void CimXmlText::Close(int depth, std::string_view name) {
  text_.append(depth * kIndentBlanks, ' ').append("</").append(name).append(">").append(kLineEnd);
}

void CimXmlText::Empty(int depth, std::string_view name,
                       std::initializer_list<Attribute> attributes) {
  StartTag(depth, name, attributes);
  text_.append("/>").append(kLineEnd);
}

void CimXmlText::WithText(int depth, std::string_view name, std::string_view text) {
  StartTag(depth, name, {});
  text_ += '>';
  ContentText(text);
  text_.append("</").append(name).append(">").append(kLineEnd);
}

void CimXmlText::Value(int depth, const QxCimProperty& property) {
  text_.append(depth * kIndentBlanks, ' ').append("<VALUE");
  if (encode_) {
    text_.append(" ").append(kEncodeAttribute).append("=\"").append(kEncodeBase64).append("\"");
  }
  for (const auto& [name, value] : property.valueAttributes) {
    // The mark that this write sets stands first, and once.
    if (encode_ && name == kEncodeAttribute) continue;
    text_.append(" ").append(name).append("=\"");
    AttributeText(value, false);
    text_ += '"';
  }
  text_ += '>';
  const QxStr base64 = encode_ ? report_interim::EncodeBase64(property.value) : QxStr();
  const std::string_view value = encode_ ? base64.View() : property.value.View();
  if (!property.raw) {
    ContentText(value);
  } else {
    text_.append(kLineEnd).append("<![CDATA[").append(kLineEnd);
    if (encode_) {
      text_.append(value);
    } else {
      CDataText(value);
    }
    text_.append(kLineEnd).append("]]>").append(kLineEnd).append(depth * kIndentBlanks, ' ');
  }
  text_.append("</VALUE>").append(kLineEnd);
}

void CimXmlText::AttributeText(std::string_view value, bool encoded) {
  AppendText(text_, value, Place::kAttribute, encoded, issue_encoding_);
}

void CimXmlText::ContentText(std::string_view value) {
  AppendText(text_, value, Place::kContent, true, issue_encoding_);
}

// A raw value stands as it is, but for what would end its section early or can't be in XML at
// all: "]]>" is split across two sections, which a reader joins again.
void CimXmlText::CDataText(std::string_view value) {
  std::string kept;
  kept.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char ch = value[i];
    // The file's line end stands for a CR LF, which would otherwise come back as two.
    if (ch == '\r' && i + 1 < value.size() && value[i + 1] == '\n') continue;
    if (ch == '\n') {
      kept += kLineEnd;
    } else if (!IsForbiddenInXml(ch)) {
      kept += ch;
    }
  }
  std::string utf8 = QwConvertedText::Utf8FromAnsi(kept);
  std::size_t copied = 0;
  for (std::size_t end = utf8.find("]]>"); end != std::string::npos;
       end = utf8.find("]]>", end + 1)) {
    text_.append(utf8, copied, end + 2 - copied).append("]]><![CDATA[");
    copied = end + 2;
  }
  text_.append(utf8, copied);
}

void QxWriteCimInstance(CimXmlText& out, int depth, const QxCimInstance& instance) {
  const int path = depth + 1;
  out.Open(path, "INSTANCEPATH");
  out.Open(path + 1, "NAMESPACEPATH");
  out.WithText(path + 2, "HOST",
               out.IsEncoding() ? report_interim::EncodeBase64(instance.host) : instance.host);
  out.Open(path + 2, "LOCALNAMESPACEPATH");
  for (const QxStr& name : instance.namespaces) out.Empty(path + 3, "NAMESPACE", {{"NAME", name}});
  out.Close(path + 2, "LOCALNAMESPACEPATH");
  out.Close(path + 1, "NAMESPACEPATH");
  out.Open(path + 1, "INSTANCENAME", {{"CLASSNAME", instance.className}});
  out.Open(path + 2, "KEYBINDING", {{"NAME", instance.keyName}});
  out.WithText(path + 3, "KEYVALUE", instance.keyValue);
  out.Close(path + 2, "KEYBINDING");
  out.Close(path + 1, "INSTANCENAME");
  out.Close(path, "INSTANCEPATH");
  if (instance.properties.empty()) {
    out.Empty(path, "INSTANCE", {{"CLASSNAME", instance.instanceClassName}});
    return;
  }
  out.Open(path, "INSTANCE", {{"CLASSNAME", instance.instanceClassName}});
  for (const auto& [name, property] : instance.properties) {
    out.Open(path + 1, "PROPERTY", {{"NAME", property->name}, {"TYPE", property->type}});
    out.Value(path + 2, *property);
    out.Close(path + 1, "PROPERTY");
  }
  out.Close(path, "INSTANCE");
}

std::string QxFormatIssueFile(const QxIssueDocument& document) {
  CimXmlText out(QxGetIssueEncoding(), document.encode);
  out.Declaration();
  out.Open(kUploadInfo, "UPLOADINFO");
  out.Empty(kDataCollection, "UPLOADDATA",
            {{"USERNAME", document.userName},
             {"PRODUCTID", document.productId},
             {"PRODUCTNAME", document.productName},
             {"PROBLEMDESCRIPTION", document.problemDescription},
             {"Severity", document.severity}});
  out.Open(kDataCollection, "DataCollection");
  out.Open(kSnapshot, "Snapshot", {{"Timestamp", document.timestamp, false}});
  out.Open(
      kCim, "CIM",
      {{"CIMVERSION", document.cimVersion, false}, {"DTDVERSION", document.dtdVersion, false}});
  out.Open(kDeclarationDepth, "DECLARATION");
  if (document.GetInstances().empty()) {
    out.Empty(kDeclGroup, "DECLGROUP.WITHPATH");
  } else {
    out.Open(kDeclGroup, "DECLGROUP.WITHPATH");
    for (const auto& instance : document.GetInstances()) {
      out.Open(kObjectWithPath, "VALUE.OBJECTWITHPATH");
      QxWriteCimInstance(out, kObjectWithPath, *instance);
      out.Close(kObjectWithPath, "VALUE.OBJECTWITHPATH");
    }
    out.Close(kDeclGroup, "DECLGROUP.WITHPATH");
  }
  out.Close(kDeclarationDepth, "DECLARATION");
  out.Close(kCim, "CIM");
  out.Close(kSnapshot, "Snapshot");
  out.Close(kDataCollection, "DataCollection");
  out.Close(kUploadInfo, "UPLOADINFO");
  return out.GetText();
}

bool QxWriteIssueFile(const QxStr& path, QxIssueDocument& document) {
  const std::string text = QxFormatIssueFile(document);
  document.encode = false;
  return report_interim::ReplaceFileWith(path, [&](HANDLE file) {
    DWORD written = 0;
    return WriteFile(file, text.data(), text.size(), &written, nullptr) && written == text.size();
  });
}

void QxEncodeBase64Value(std::string_view text, QxStr& result) {
  result = report_interim::EncodeBase64(text);
}
