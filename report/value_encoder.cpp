#include "report/value_encoder.h"

#include <string>

#include "cross/util/config/context.h"
#include "cross/util/diagnostics/errors.h"
#include "cross/util/text/multibyte.h"
#include "cross/util/text/xml_escape.h"

namespace {

constexpr char kUtf8Name[] = "UTF-8";

bool IsSingleByteCharset(std::string_view encoding) {
  return EqualsNoCase(encoding, "ISO-8859-1") || EqualsNoCase(encoding, "ISO-8859-2");
}

// Escapes character by character, so that a byte of a double-byte character is never taken for
// one of its own.
QxStr EscapeByCharacter(std::string_view text) {
  const int wide_length =
      MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, text.data(), text.size(), nullptr, 0);
  if (wide_length == 0) {
    return QxStr::Format("Data conversion error: %s", GetSystemMessage(GetLastError()).c_str());
  }
  std::wstring wide(wide_length, L'\0');
  MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, text.data(), text.size(), wide.data(), wide_length);
  std::wstring escaped;
  escaped.reserve(wide.size());
  for (const wchar_t ch : wide) {
    switch (ch) {
      case L'"': escaped += L"&quot;"; break;
      case L'&': escaped += L"&amp;"; break;
      case L'\'': escaped += L"&apos;"; break;
      case L'<': escaped += L"&lt;"; break;
      case L'>': escaped += L"&gt;"; break;
      default:
        if (ch >= L' ' || ch == L'\t' || ch == L'\n' || ch == L'\r') escaped += ch;
    }
  }
  QxStr result;
  const int length =
      WideCharToMultiByte(CP_ACP, 0, escaped.data(), escaped.size(), nullptr, 0, nullptr, nullptr);
  result.ReleaseBuffer(WideCharToMultiByte(CP_ACP, 0, escaped.data(), escaped.size(),
                                           result.GetBuffer(length), length, nullptr, nullptr));
  return result;
}

}  // namespace

QxStr IssueEncodingFor(Encoding encoding, LCID user_locale) {
  return encoding == Encoding::kUtf8 ? kUtf8Name : CharsetOfLocale(user_locale);
}

QxStr QxGetIssueEncoding() { return IssueEncodingFor(ZkcGetEncoding(), GetUserDefaultLCID()); }

QxStr EncodeXmlValueAs(std::string_view text, std::string_view issue_encoding) {
  // Plain ASCII reads the same in every code page, and an empty text has nothing to convert.
  if (IsAscii(text) || IsSingleByteCharset(issue_encoding)) return QxEscapeXmlText(text);
  return EscapeByCharacter(text);
}

QxStr QxEncodeXmlValue(std::string_view text) {
  return EncodeXmlValueAs(text, QxGetIssueEncoding());
}
