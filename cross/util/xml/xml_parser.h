// Builds a document from XML text through Expat. The text may come in pieces of any size.
#pragma once

#include <expat.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cross/util/text/qx_str.h"
#include "cross/util/xml/xml_records.h"

enum class XmlTrim { kNo, kYes };

// Where and why a parse stopped, kept after the parser is gone.
struct QwXMLParsePosition {
  XML_Error error = XML_ERROR_NONE;
  int line = 0;
  int column = 0;
};

class QwXMLParseContext {
 public:
  // With an encoding, the text's own declaration is overruled.
  explicit QwXMLParseContext(XmlTrim trim, const char* encoding = nullptr);
  QwXMLParseContext(const QwXMLParseContext&) = delete;
  QwXMLParseContext& operator=(const QwXMLParseContext&) = delete;
  ~QwXMLParseContext();

  // Room for the next piece, which Parse then takes; null when memory runs out.
  char* GetBuffer(std::size_t size);
  // False once the text is malformed or memory ran out; the thread's XML error code says which.
  bool Parse(std::size_t size, bool final);
  bool Parse(std::string_view text, bool final);

  QwXMLParsePosition GetPosition() const;
  // The document once the last piece was parsed; null when there was none.
  std::unique_ptr<QwXMLDocument> TakeDocument() { return std::move(document_); }

 private:
  struct OpenElement {
    QwXMLNodeRecord* element;
    std::size_t text_start;  // Where its character data begins in pending_text_.
  };

  static void XMLCALL OnXmlDeclaration(void* user_data, const XML_Char* version,
                                       const XML_Char* encoding, int standalone);
  static void XMLCALL OnStartElement(void* user_data, const XML_Char* name,
                                     const XML_Char** attributes);
  static void XMLCALL OnEndElement(void* user_data, const XML_Char* name);
  static void XMLCALL OnCharacterData(void* user_data, const XML_Char* text, int length);
  static void XMLCALL OnStartCData(void* user_data);

  // Runs a handler's work; an allocation that fails stops the parser.
  template <class Work>
  static void Handle(void* user_data, const Work& work);

  bool MakeDocument();
  bool StartElement(const XML_Char* name, const XML_Char** attributes);
  bool EndElement();
  bool Finish(XML_Status status);

  XML_Parser parser_;
  const XmlTrim trim_;
  bool out_of_memory_ = false;
  std::unique_ptr<QwXMLDocument> document_;
  std::vector<OpenElement> open_;
  // The character data of the open elements, innermost last. An element's text is copied out
  // once, at its end, so that a long text grows in one buffer rather than by reallocation.
  std::string pending_text_;
};

QxStr QwXMLParseErrorText(XML_Error error);
