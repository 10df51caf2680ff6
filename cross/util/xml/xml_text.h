// How texts cross between the tree, which holds UTF-8, and its callers, who speak ANSI.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "cross/util/text/converted_text.h"
#include "cross/util/text/qx_str.h"

// A text that a setter receives with this in front is UTF-8 already: it is stored as it stands,
// without the marker. Scripts mark what they write so.
inline constexpr std::string_view kUnconvertedTextMarker =
    "{:::3E9A5C71-2B84-4F0D-9A63-C18E7D2F05B9:::}";

// Every "%PROVIDERID%" replaced by the calling thread's provider id, or by the given one.
QxStr QwXMLExpandProviderId(std::string_view text);
QxStr QwXMLExpandProviderId(std::string_view text, std::string_view provider_id);

// The bytes of a text taken from the tree; 0 for none.
std::size_t QwXMLTextLength(const char* text);

// For a stored text that may be null.
inline QxStr AnsiFromStored(const char* utf8) {
  return utf8 ? QwConvertedText::AnsiFromUtf8(utf8) : QxStr();
}
