/*
 * Turns Expat's callbacks into a document tree. Each callback goes through Handle, which gets the
 * context back from the user data and stops the parser when the work fails. A start tag links a
 * new element under the innermost open one and pushes it on open_. The end tag pops it and stores
 * its character data, which has gathered in pending_text_ meanwhile. Both Parse forms feed the
 * parser and leave it to Finish to turn a failed status into an error code.
 */
#include "cross/util/xml/xml_parser.h"

#include <new>

#include "cross/util/xml/xml_error.h"

namespace {

// The bytes that trimming removes at the end, and at the start. A form feed leads no text.
constexpr std::string_view kTrailingSpace = " \t\n\v\f\r";
constexpr std::string_view kLeadingSpace = " \n\r\t\v";

// Blanks alone give an empty view. Past the first check some byte outside kTrailingSpace remains,
// and kLeadingSpace is a subset of that set, so the second search can't come back with npos.
std::string_view Trimmed(std::string_view text) {
  const std::size_t last = text.find_last_not_of(kTrailingSpace);
  if (last == std::string_view::npos) return {};
  text = text.substr(0, last + 1);
  return text.substr(text.find_first_not_of(kLeadingSpace));
}

}  // namespace

QwXMLParseContext::QwXMLParseContext(XmlTrim trim, const char* encoding)
    : parser_(XML_ParserCreate(encoding)), trim_(trim) {
  if (!parser_) return;
  XML_SetUserData(parser_, this);
  XML_SetXmlDeclHandler(parser_, OnXmlDeclaration);
  XML_SetElementHandler(parser_, OnStartElement, OnEndElement);
  XML_SetCharacterDataHandler(parser_, OnCharacterData);
  XML_SetStartCdataSectionHandler(parser_, OnStartCData);
}

QwXMLParseContext::~QwXMLParseContext() {
  if (parser_) XML_ParserFree(parser_);
}

char* QwXMLParseContext::GetBuffer(std::size_t size) {
  void* const buffer = parser_ ? XML_GetBuffer(parser_, static_cast<int>(size)) : nullptr;
  if (!buffer) QwXMLSetError(kXmlOutOfMemory);
  return static_cast<char*>(buffer);
}

bool QwXMLParseContext::Parse(std::size_t size, bool final) {
  return Finish(XML_ParseBuffer(parser_, static_cast<int>(size), final));
}

bool QwXMLParseContext::Parse(std::string_view text, bool final) {
  if (!parser_) {
    QwXMLSetError(kXmlOutOfMemory);
    return false;
  }
  return Finish(XML_Parse(parser_, text.data(), static_cast<int>(text.size()), final));
}

bool QwXMLParseContext::Finish(XML_Status status) {
  if (status != XML_STATUS_ERROR) return true;
  // A stop from Handle arrives here as an aborted parse, not as Expat's own lack of memory, so
  // out_of_memory_ has to tell it from malformed text.
  QwXMLSetError(out_of_memory_ || XML_GetErrorCode(parser_) == XML_ERROR_NO_MEMORY
                    ? kXmlOutOfMemory
                    : kXmlParseError);
  return false;
}

QwXMLParsePosition QwXMLParseContext::GetPosition() const {
  if (!parser_) return {};
  return {XML_GetErrorCode(parser_), static_cast<int>(XML_GetCurrentLineNumber(parser_)),
          static_cast<int>(XML_GetCurrentColumnNumber(parser_))};
}

template <class Work>
void QwXMLParseContext::Handle(void* user_data, const Work& work) {
  auto* const self = static_cast<QwXMLParseContext*>(user_data);
  if (!self) return;
  bool done = false;
  // No exception may cross Expat's C frames.
  try {
    done = work(*self);
  } catch (const std::bad_alloc&) {
    QwXMLSetError(kXmlOutOfMemory);
  }
  if (!done) {
    self->out_of_memory_ = true;
    // XML_FALSE makes the stop final: the running parse call returns an error and can't be
    // resumed.
    XML_StopParser(self->parser_, XML_FALSE);
  }
}

void XMLCALL QwXMLParseContext::OnXmlDeclaration(void* user_data, const XML_Char* version,
                                                 const XML_Char* encoding, int) {
  Handle(user_data, [&](QwXMLParseContext& self) {
    if (!self.MakeDocument()) return false;
    if (version) self.document_->version = version;
    if (encoding) self.document_->encoding = encoding;
    return true;
  });
}

void XMLCALL QwXMLParseContext::OnStartElement(void* user_data, const XML_Char* name,
                                               const XML_Char** attributes) {
  Handle(user_data, [&](QwXMLParseContext& self) { return self.StartElement(name, attributes); });
}

void XMLCALL QwXMLParseContext::OnEndElement(void* user_data, const XML_Char*) {
  Handle(user_data, [](QwXMLParseContext& self) { return self.EndElement(); });
}

void XMLCALL QwXMLParseContext::OnCharacterData(void* user_data, const XML_Char* text, int length) {
  Handle(user_data, [&](QwXMLParseContext& self) {
    // Expat may deliver one run of text in several calls, so the pieces are appended here until
    // the end tag.
    if (!self.open_.empty()) self.pending_text_.append(text, length);
    return true;
  });
}

void XMLCALL QwXMLParseContext::OnStartCData(void* user_data) {
  Handle(user_data, [](QwXMLParseContext& self) {
    if (!self.open_.empty()) self.open_.back().element->cdata = true;
    return true;
  });
}

bool QwXMLParseContext::MakeDocument() {
  if (!document_) document_ = QwXMLDocument::Create();
  return document_ != nullptr;
}

bool QwXMLParseContext::StartElement(const XML_Char* name, const XML_Char** attributes) {
  if (!MakeDocument()) return false;
  QwXMLNodeRecord* const element = document_->NewElement(name);
  if (!element) return false;
  // Expat allows one root only.
  if (open_.empty()) {
    document_->root = element;
  } else {
    AppendChild(open_.back().element, element);
  }
  for (const XML_Char** pair = attributes; pair[0]; pair += 2) {
    QwXMLAttrRecord* const attribute = document_->NewAttribute(pair[0], pair[1]);
    if (!attribute) return false;
    AppendAttribute(element, attribute);
  }
  open_.push_back({element, pending_text_.size()});
  return true;
}

// Say a holds x, then b with y, then z. At its end b, which starts at offset 1 of "xy", takes "y"
// and cuts the buffer to "x"; z makes that "xz", which a takes from offset 0.
bool QwXMLParseContext::EndElement() {
  // Expat may still report the end of an empty element after its start handler stopped the parser,
  // and a root that failed was never pushed.
  if (open_.empty()) return true;
  const OpenElement open = open_.back();
  open_.pop_back();
  const std::string_view text = std::string_view(pending_text_).substr(open.text_start);
  const std::string_view trimmed = Trimmed(text);
  bool stored = true;
  // Blanks alone leave the text null even when trimming is off; any other text then keeps its
  // outer blanks.
  if (!trimmed.empty()) {
    open.element->text = document_->CopyText(trim_ == XmlTrim::kYes ? trimmed : text);
    stored = open.element->text != nullptr;
  }
  // Only after the copy, since both views point into this buffer.
  pending_text_.resize(open.text_start);
  return stored;
}

QxStr QwXMLParseErrorText(XML_Error error) {
  const XML_LChar* const text = XML_ErrorString(error);
  return text ? text : "";
}
