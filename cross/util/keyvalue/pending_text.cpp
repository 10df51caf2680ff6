#include "cross/util/keyvalue/pending_text.h"

#include <string>

#include "cross/util/text/converted_text.h"

namespace keyvalue_pending {

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16Mark = "\xFF\xFE";

bool ReadsMark(FILE* file, std::string_view mark) {
  std::string bytes(mark.size(), '\0');
  if (std::fread(bytes.data(), 1, bytes.size(), file) == mark.size() && bytes == mark) return true;
  std::fseek(file, 0, SEEK_SET);
  return false;
}

}  // namespace

std::optional<TextFile> TextFile::Open(const QxStr& path, const char* mode, Encoding encoding) {
  FILE* const file = std::fopen(path.c_str(), mode);
  if (!file) return std::nullopt;
  TextFile text(file, encoding);
  if (mode[0] == 'r') {
    text.encoding_ = ReadsMark(file, kUtf8Mark)    ? Encoding::kUtf8
                     : ReadsMark(file, kUtf16Mark) ? Encoding::kUtf16
                                                   : Encoding::kAnsi;
    return text;
  }
  const std::string_view mark = encoding == Encoding::kUtf8    ? kUtf8Mark
                                : encoding == Encoding::kUtf16 ? kUtf16Mark
                                                               : "";
  if (std::fwrite(mark.data(), 1, mark.size(), file) != mark.size()) return std::nullopt;
  return text;
}

std::optional<QxStr> TextFile::ReadLine(std::size_t /*limit*/) {
  if (encoding_ == Encoding::kUtf16) {
    std::wstring line;
    wchar_t unit;
    while (std::fread(&unit, sizeof unit, 1, file_.Get()) == 1) {
      line += unit;
      if (unit == L'\n') break;
    }
    if (line.empty()) return std::nullopt;
    return QwConvertedText::AnsiFromWide(line);
  }
  std::string line;
  for (int ch; (ch = std::fgetc(file_.Get())) != EOF;) {
    line += static_cast<char>(ch);
    if (ch == '\n') break;
  }
  if (line.empty()) return std::nullopt;
  return encoding_ == Encoding::kUtf8 ? QwConvertedText::AnsiFromUtf8(line) : QxStr(line);
}

bool TextFile::Write(std::string_view text) {
  std::string bytes;
  if (encoding_ == Encoding::kUtf8) {
    bytes = QwConvertedText::Utf8FromAnsi(text);
  } else if (encoding_ == Encoding::kUtf16) {
    const std::wstring wide = QwConvertedText::WideFromAnsi(text);
    bytes.assign(reinterpret_cast<const char*>(wide.data()), wide.size() * sizeof(wchar_t));
  } else {
    bytes = text;
  }
  return std::fwrite(bytes.data(), 1, bytes.size(), file_.Get()) == bytes.size();
}

bool TextFile::Close() {
  const bool written = !HasError() && std::fflush(file_.Get()) == 0;
  return std::fclose(file_.Detach()) == 0 && written;
}

}  // namespace keyvalue_pending
