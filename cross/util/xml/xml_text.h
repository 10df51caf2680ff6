// How texts cross between the tree, which holds UTF-8, and its callers, who speak ANSI.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "cross/util/text/converted_text.h"
#include "cross/util/text/qx_str.h"

// Every "%PROVIDERID%" replaced by the calling thread's provider id, or by the given one.
QxStr QwXMLExpandProviderId(std::string_view text);
QxStr QwXMLExpandProviderId(std::string_view text, std::string_view provider_id);

// The bytes of a text taken from the tree; 0 for none.
std::size_t QwXMLTextLength(const char* text);

// For a stored text that may be null.
inline QxStr AnsiFromStored(const char* utf8) {
  return utf8 ? QwConvertedText::AnsiFromUtf8(utf8) : QxStr();
}
