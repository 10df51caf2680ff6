#include "cross/util/textfiles/error_file.h"

#include <optional>
#include <string>

#include "cross/util/diagnostics/error_list.h"
#include "cross/util/text/string_util.h"
#include "cross/util/textfiles/text_file.h"

namespace {

constexpr std::size_t kMaxCodeLength = 4096;

// One character, as a UTF-16 unit or a byte; none at the end of the file.
std::optional<int> ReadChar(FILE* file, Encoding encoding) {
  const int low = std::getc(file);
  if (low == EOF || Normalized(encoding) != Encoding::kUtf16) {
    return low == EOF ? std::nullopt : std::optional(low);
  }
  const int high = std::getc(file);
  return high == EOF ? std::nullopt : std::optional(low | high << 8);
}

// What precedes the next comma, which is read too. A field of more than 4096 characters keeps the
// first of them. None when the file ends first.
std::optional<std::string> ReadCodeField(FILE* file, Encoding encoding) {
  std::string field;
  for (std::optional<int> ch; (ch = ReadChar(file, encoding));) {
    if (*ch == ',') return field;
    // Digits are all a code may hold, so a wider character only has to stay no digit.
    if (field.size() < kMaxCodeLength) field += *ch < 0x80 ? static_cast<char>(*ch) : '?';
  }
  return std::nullopt;
}

}  // namespace

bool QwLoadErrorFile(const QxStr& path) {
  Encoding encoding = Encoding::kAnsi;
  // Binary, so that the texts keep the line ends that the tool wrote in every encoding.
  const UniqueFile file = QwOpenTextFile(path, "rb", &encoding);
  if (!file) return false;
  QwReadErrorRecords(file.Get(), encoding);
  return true;
}

void QwReadErrorRecords(FILE* file, Encoding encoding) {
  while (const std::optional<std::string> code = ReadCodeField(file, encoding)) {
    QxPushError(ParseLong(*code), QwReadTextLine(file, encoding).value_or(QxStr()));
  }
}
