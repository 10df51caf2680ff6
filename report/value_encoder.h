// Turning machine facts into issue values: the encoding name of issue files and the escaping of a
// text for them.
#pragma once

#include "cross/util/base/win32.h"

#include <string_view>

#include "cross/util/text/encoding.h"
#include "cross/util/text/qx_str.h"

// "UTF-8" for files in UTF-8, else the character set of the user's locale.
QxStr QxGetIssueEncoding();
QxStr IssueEncodingFor(Encoding encoding, LCID user_locale);

// Writes " & ' < > as entities and drops the control characters that XML can't hold. The result
// stays in the ANSI code page; a text that doesn't convert gives an error text in its place.
QxStr QxEncodeXmlValue(std::string_view text);
QxStr EncodeXmlValueAs(std::string_view text, std::string_view issue_encoding);
