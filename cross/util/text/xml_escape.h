// The XML escaper.
#pragma once

#include <string>
#include <string_view>

#include "cross/util/text/qx_str.h"

// True for the control characters that an XML document can't hold.
constexpr bool IsForbiddenInXml(char ch) {
  return static_cast<unsigned char>(ch) < ' ' && ch != '\t' && ch != '\n' && ch != '\r';
}

enum class ControlCharacters { kDrop, kKeep };

// Writes " & ' < > as entities and drops the forbidden control characters, unless asked to keep
// them. None of those is part of a longer character in UTF-8 or in any ANSI code page, so one
// byte-wise pass serves them all.
void AppendEscapedXml(std::string& out, std::string_view text,
                      ControlCharacters controls = ControlCharacters::kDrop);

// True when the escaping above would change the text.
bool NeedsXmlEscape(std::string_view text, ControlCharacters controls = ControlCharacters::kDrop);

QxStr QxEscapeXmlText(std::string_view text);
// For a text that goes to a script rather than into a file: the entities alone.
QxStr QxEscapeXmlEntities(std::string_view text);
