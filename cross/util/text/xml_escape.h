// The XML escaper.
#pragma once

#include <string>
#include <string_view>

#include "cross/util/text/qx_str.h"

// True for the control characters that an XML document can't hold.
constexpr bool IsForbiddenInXml(char ch) {
  return static_cast<unsigned char>(ch) < ' ' && ch != '\t' && ch != '\n' && ch != '\r';
}

// Writes " & ' < > as entities and drops the forbidden control characters. None of those is part
// of a longer character in UTF-8 or in any ANSI code page, so one byte-wise pass serves them all.
void AppendEscapedXml(std::string& out, std::string_view text);

QxStr QxEscapeXmlText(std::string_view text);
