#include "cross/util/text/xml_escape.h"

namespace {

// Null for a character that stands for itself.
const char* Replacement(char ch, ControlCharacters controls) {
  switch (ch) {
    case '"': return "&quot;";
    case '&': return "&amp;";
    case '\'': return "&apos;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    default: return controls == ControlCharacters::kDrop && IsForbiddenInXml(ch) ? "" : nullptr;
  }
}

}  // namespace

void AppendEscapedXml(std::string& out, std::string_view text, ControlCharacters controls) {
  std::size_t copied = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (const char* replacement = Replacement(text[i], controls)) {
      out.append(text.substr(copied, i - copied)).append(replacement);
      copied = i + 1;
    }
  }
  out.append(text.substr(copied));
}

bool NeedsXmlEscape(std::string_view text, ControlCharacters controls) {
  for (const char ch : text) {
    if (Replacement(ch, controls)) return true;
  }
  return false;
}

QxStr QxEscapeXmlText(std::string_view text) {
  std::string escaped;
  AppendEscapedXml(escaped, text);
  return escaped;
}

QxStr QxEscapeXmlEntities(std::string_view text) {
  std::string escaped;
  AppendEscapedXml(escaped, text, ControlCharacters::kKeep);
  return escaped;
}
