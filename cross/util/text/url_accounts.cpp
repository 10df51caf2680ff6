#include "cross/util/text/url_accounts.h"

#include "cross/util/text/multibyte.h"

namespace {

constexpr std::size_t kMinSchemeLength = 2;

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool IsSchemeChar(char c) {
  return IsAsciiLetter(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// A ":" followed by two separators, where a host part begins when a scheme comes before it.
bool OpensHostPart(std::string_view text, std::size_t colon) {
  return colon + 2 < text.size() && text[colon] == ':' && IsSeparator(text[colon + 1]) &&
         IsSeparator(text[colon + 2]);
}

}  // namespace

QxStr QwHideUrlAccounts(std::string_view text) {
  if (FindChar(text, '@') == kNotFound) return QxStr(text);
  QxStr shown;
  // What comes before `kept` is in `shown` already, or is an account left out.
  std::size_t kept = 0;
  std::size_t scheme_start = kNotFound;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t step = CharLength(text, i);
    const bool single = step == 1;
    if (single && i >= kept && scheme_start != kNotFound && i - scheme_start >= kMinSchemeLength &&
        IsAsciiLetter(text[scheme_start]) && OpensHostPart(text, i)) {
      const std::size_t host_part = i + 3;
      std::size_t at = kNotFound;
      for (std::size_t j = host_part; j < text.size(); j += CharLength(text, j)) {
        if (CharLength(text, j) != 1) continue;
        if (IsSeparator(text[j]) || OpensHostPart(text, j)) break;
        if (text[j] == '@') at = j;
      }
      if (at != kNotFound) {
        shown += text.substr(kept, host_part - kept);
        kept = at + 1;
      }
      scheme_start = kNotFound;
      i = host_part;
      continue;
    }
    if (single && IsSchemeChar(text[i])) {
      if (scheme_start == kNotFound) scheme_start = i;
    } else {
      scheme_start = kNotFound;
    }
    i += step;
  }
  shown += text.substr(kept);
  return shown;
}
