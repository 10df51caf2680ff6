/*
 * Replaces the provider id macro in a text, either with the context's id cut to a limit of 259 or
 * with one that the caller gives, and measures stored texts.
 */
#include "cross/util/xml/xml_text.h"

#include "cross/util/base/win32.h"

#include <cstring>

#include "cross/util/config/context.h"
#include "cross/util/text/multibyte.h"
#include "cross/util/text/string_util.h"

namespace {

constexpr std::string_view kProviderIdMacro = "%PROVIDERID%";
constexpr std::size_t kMaxProviderIdLength = MAX_PATH - 1;

}  // namespace

QxStr QwXMLExpandProviderId(std::string_view text) {
  // Most texts hold no macro, and they never need the context's lock.
  if (text.find(kProviderIdMacro) == std::string_view::npos) return text;
  return QwXMLExpandProviderId(text,
                               CutToLength(ZkcGetContextValue("ProviderId"), kMaxProviderIdLength));
}

QxStr QwXMLExpandProviderId(std::string_view text, std::string_view provider_id) {
  QxStr expanded = text;
  // Matching minds letter case, so "%ProviderId%" stays as it is.
  QwStrReplace(expanded, kProviderIdMacro, provider_id, Occurrences::kAll, Case::kMatch);
  return expanded;
}

// strlen can't take null, so a missing text is caught first.
std::size_t QwXMLTextLength(const char* text) { return text ? std::strlen(text) : 0; }
