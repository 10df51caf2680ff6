#include "cross/util/textfiles/text_file.h"

#include "cross/util/base/win32.h"

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <array>
#include <cstdarg>
#include <string_view>

#include "cross/util/config/context.h"
#include "cross/util/files/file_reading.h"
#include "cross/util/files/file_utils.h"
#include "cross/util/folders/temp_file.h"
#include "cross/util/paths/path_lookup.h"
#include "cross/util/text/converted_text.h"

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16Mark = "\xFF\xFE";
constexpr std::size_t kUtf8LeadLookBack = 4;

unsigned Byte(char ch) { return static_cast<unsigned char>(ch); }

bool IsContinuation(unsigned byte) { return byte >= 0x80 && byte < 0xC0; }

// The continuation bytes that a lead byte asks for; none for a byte that leads nothing.
std::optional<std::size_t> ContinuationsOf(unsigned lead) {
  if (lead < 0xC2 || lead > 0xF4) return std::nullopt;
  return lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
}

bool MoveBack(FILE* file, std::size_t bytes) {
  return std::fseek(file, -static_cast<long>(bytes), SEEK_CUR) == 0;
}

// The mode that the C runtime had for the file's descriptor before.
int UseBinary(FILE* file) { return _setmode(_fileno(file), _O_BINARY); }

bool ReadMark(FILE* file, std::string_view mark) {
  if (!file) return false;
  std::array<char, kUtf8Mark.size()> bytes{};
  const std::size_t read = std::fread(bytes.data(), 1, mark.size(), file);
  if (std::string_view(bytes.data(), read) == mark) return true;
  std::fseek(file, 0, SEEK_SET);
  return false;
}

bool WriteMark(FILE* file, std::string_view mark) {
  return file && std::fwrite(mark.data(), 1, mark.size(), file) == mark.size();
}

bool WriteMarkOf(FILE* file, Encoding encoding) {
  switch (Normalized(encoding)) {
    case Encoding::kUtf8: return QwWriteUtf8Bom(file);
    case Encoding::kUtf16: return QwWriteUtf16Bom(file);
    default: return true;
  }
}

// A reading mode without "+".
bool IsReadOnly(const char* mode) {
  return mode[0] == 'r' && std::string_view(mode).find('+') == std::string_view::npos;
}

UniqueFile Open(const QxStr& path, const char* mode) {
  if (IsReadOnly(mode)) return QwOpenStreamForReading(path, ReadSharing::kWithWriters, mode);
  return UniqueFile(std::fopen(path.c_str(), mode));
}

UniqueFile OpenForReading(const QxStr& path, const char* mode, Encoding& encoding) {
  UniqueFile file = Open(path, mode);
  if (!file) return file;
  // The mark is read in binary, so that text mode's buffer holds nothing it has translated.
  const int caller_mode = UseBinary(file.Get());
  encoding = QwDetectFileEncoding(file.Get());
  if (encoding != Encoding::kUtf16 && caller_mode != -1) {
    const long after_mark = std::ftell(file.Get());
    _setmode(_fileno(file.Get()), caller_mode);
    std::fseek(file.Get(), after_mark, SEEK_SET);
  }
  SetLastError(ERROR_SUCCESS);
  return file;
}

UniqueFile OpenNew(const QxStr& path, const char* mode, Encoding encoding) {
  UniqueFile file(std::fopen(path.c_str(), mode));
  if (!file) return file;
  if (Normalized(encoding) == Encoding::kUtf16) UseBinary(file.Get());
  if (!WriteMarkOf(file.Get(), encoding)) return {};
  SetLastError(ERROR_SUCCESS);
  return file;
}

UniqueFile OpenForAppending(const QxStr& path, const char* mode, Encoding& encoding,
                            Convert convert) {
  Encoding found;
  {
    const UniqueFile reading = Open(path, "rb");
    if (!reading) return {};
    found = QwDetectFileEncoding(reading.Get());
  }
  if (found != Normalized(encoding)) {
    if (convert == Convert::kNo || !QwConvertTextFile(path, {}, encoding)) encoding = found;
  }
  UniqueFile file(std::fopen(path.c_str(), mode));
  if (!file) return file;
  if (Normalized(encoding) == Encoding::kUtf16) UseBinary(file.Get());
  SetLastError(ERROR_SUCCESS);
  return file;
}

// The bytes of the UTF-8 sequence that `lead` starts; 1 for a byte that leads nothing.
std::size_t Utf8Width(unsigned lead) { return 1 + ContinuationsOf(lead).value_or(0); }

// Bytes up to and including a line feed, at most `limit` of them. None at the end of the file.
// With `width`, a character that would not fit whole is left for the next read, unless it comes
// first. Giving back the one byte just read is the only step back that a stream in text mode takes
// exactly: there, moving the position back goes astray as soon as lines end in a bare line feed.
std::optional<std::string> ReadBytes(FILE* file, std::size_t limit,
                                     std::size_t (*width)(unsigned) = nullptr) {
  std::string bytes;
  for (int ch; bytes.size() < limit && (ch = std::getc(file)) != EOF;) {
    if (width && !bytes.empty() && bytes.size() + width(ch) > limit) {
      std::ungetc(ch, file);
      break;
    }
    bytes += static_cast<char>(ch);
    if (ch == '\n') break;
  }
  if (bytes.empty()) return std::nullopt;
  return bytes;
}

std::optional<QxStr> ReadAnsiLine(FILE* file, std::size_t size) {
  std::optional<std::string> line = ReadBytes(file, size - 1);
  // A trail byte left for the next piece would read as a character of its own, a backslash even.
  if (line && line->size() == size - 1 && line->size() > 1 && EndsWithLeadByte(*line) &&
      std::ungetc(Byte(line->back()), file) != EOF) {
    line->pop_back();
  }
  if (!line) return std::nullopt;
  return QxStr(*line);
}

std::optional<QxStr> ReadUtf8Line(FILE* file, std::size_t size) {
  // Bytes that start nothing, and a sequence that the end of the file cuts, are skipped by the
  // conversion, so such a piece is taken as it is.
  std::optional<std::string> line = ReadBytes(file, size - 1, Utf8Width);
  if (!line) return std::nullopt;
  // No ANSI code page takes more bytes for a character than UTF-8 does, so the line fits.
  return QwConvertedText::AnsiFromUtf8(*line);
}

std::optional<QxStr> ReadUtf16Line(FILE* file, std::size_t size) {
  std::wstring units;
  while (units.size() < size - 1) {
    const int low = std::getc(file);
    const int high = low == EOF ? EOF : std::getc(file);
    if (high == EOF) break;
    units += static_cast<wchar_t>(low | high << 8);
    if (units.back() == L'\n') break;
  }
  if (units.empty()) return std::nullopt;

  // What the piece can't hold is left for the next read: the first half of a pair that the limit
  // cuts, and the units whose ANSI form would not fit.
  const auto ends_in_pair = [&](std::size_t count) {
    return count > 1 && IS_HIGH_SURROGATE(units[count - 1]);
  };
  std::size_t keep = units.size();
  if (keep == size - 1 && ends_in_pair(keep)) --keep;
  QxStr line = QwConvertedText::AnsiFromWide(std::wstring_view(units).substr(0, keep));
  while (line.GetLength() >= size && keep > 1) {
    keep = std::clamp<std::size_t>(keep * (size - 1) / line.GetLength(), 1, keep - 1);
    if (ends_in_pair(keep)) --keep;
    line = QwConvertedText::AnsiFromWide(std::wstring_view(units).substr(0, keep));
  }
  if (line.GetLength() >= size) return std::nullopt;
  if (keep < units.size() && !MoveBack(file, (units.size() - keep) * sizeof(wchar_t))) {
    return std::nullopt;
  }
  return line;
}

QX_PRINTF(3, 0)
std::size_t WriteFormatted(FILE* file, Encoding encoding, const char* format, va_list arguments) {
  return QwWriteText(QxStr::FormatV(format, arguments), file, encoding);
}

}  // namespace

UniqueFile QwOpenTextFile(const QxStr& path, const char* mode, Encoding* encoding,
                          Convert convert) {
  if (path.IsEmpty() || !mode || !*mode) return {};
  if (!encoding) return Open(path, mode);
  switch (mode[0]) {
    case 'r': return OpenForReading(path, mode, *encoding);
    case 'w': return OpenNew(path, mode, *encoding);
    case 'a':
      return QwIsExistingFile(path) ? OpenForAppending(path, mode, *encoding, convert)
                                    : OpenNew(path, mode, *encoding);
    default: return {};
  }
}

Encoding QwDetectFileEncoding(FILE* file) {
  if (QwReadUtf8Bom(file)) return Encoding::kUtf8;
  if (QwReadUtf16Bom(file)) return Encoding::kUtf16;
  return Encoding::kAnsi;
}

bool QwReadUtf8Bom(FILE* file) { return ReadMark(file, kUtf8Mark); }
bool QwReadUtf16Bom(FILE* file) { return ReadMark(file, kUtf16Mark); }
bool QwWriteUtf8Bom(FILE* file) { return WriteMark(file, kUtf8Mark); }
bool QwWriteUtf16Bom(FILE* file) { return WriteMark(file, kUtf16Mark); }

std::optional<QxStr> QwReadTextLine(FILE* file, Encoding encoding, std::size_t size) {
  // Room for one byte and the terminator.
  if (!file || size < 2) return std::nullopt;
  switch (Normalized(encoding)) {
    case Encoding::kUtf8: return ReadUtf8Line(file, size);
    case Encoding::kUtf16: return ReadUtf16Line(file, size);
    default: return ReadAnsiLine(file, size);
  }
}

bool QwTrimPartialUtf8(std::string& piece, FILE* file) {
  if (piece.empty() || Byte(piece.back()) < 0x80) return true;
  for (std::size_t back = 1; back <= std::min(piece.size(), kUtf8LeadLookBack); ++back) {
    const unsigned byte = Byte(piece[piece.size() - back]);
    if (IsContinuation(byte)) continue;
    const std::optional<std::size_t> continuations = ContinuationsOf(byte);
    if (!continuations) return false;
    // A piece that is nothing but the start of a sequence can only be cut by the end of the file,
    // and is taken as it is, so that reading goes on.
    if (back - 1 >= *continuations || back == piece.size()) return true;
    if (MoveBack(file, back)) piece.resize(piece.size() - back);
    return true;
  }
  return false;
}

std::size_t QwWriteText(std::string_view text, FILE* file, Encoding encoding) {
  if (!file) return 0;
  switch (Normalized(encoding)) {
    case Encoding::kUtf8: {
      const std::string utf8 = QwConvertedText::Utf8FromAnsi(text);
      return std::fwrite(utf8.data(), 1, utf8.size(), file) == utf8.size() ? text.size() : 0;
    }
    case Encoding::kUtf16: {
      const std::wstring wide = QwConvertedText::WideFromAnsi(text);
      const std::size_t written = std::fwrite(wide.data(), sizeof(wchar_t), wide.size(), file);
      return written == wide.size() ? text.size() : 0;
    }
    default: return std::fwrite(text.data(), 1, text.size(), file);
  }
}

std::size_t QwFilePrintf(FILE* file, Encoding encoding, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const std::size_t written = WriteFormatted(file, encoding, format, arguments);
  va_end(arguments);
  return written;
}

std::size_t QwFilePrintf(FILE* file, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const std::size_t written = WriteFormatted(file, ZkcGetEncoding(), format, arguments);
  va_end(arguments);
  return written;
}

bool QwConvertTextFile(const QxStr& source, const QxStr& destination, Encoding encoding) {
  if (source.IsEmpty()) return false;
  const bool in_place = destination.IsEmpty() || destination == source;
  const QwTempFile scratch;
  if (scratch.GetPath().IsEmpty()) return false;

  // Binary both ways, so that every line end comes out as it went in.
  Encoding from = Encoding::kAnsi;
  UniqueFile in = QwOpenTextFile(source, "rb", &from);
  if (!in) return false;
  Encoding to = Normalized(encoding);
  if (from == to) {
    in.Reset();
    return in_place || QwCopyFile(source, destination);
  }
  UniqueFile out = QwOpenTextFile(scratch.GetPath(), "wb", &to);
  if (!out) return false;
  bool whole = true;
  while (const std::optional<QxStr> line = QwReadTextLine(in.Get(), from)) {
    whole &= QwWriteText(*line, out.Get(), to) == line->GetLength();
  }
  whole &= !std::ferror(in.Get()) && std::fflush(out.Get()) == 0 && !std::ferror(out.Get());
  in.Reset();
  out.Reset();
  return whole && QwCopyFile(scratch.GetPath(), in_place ? source : destination);
}

QxStr QwReadTextFile(const QxStr& path) {
  QxStr text;
  Encoding encoding = Encoding::kAnsi;
  const UniqueFile file = QwOpenTextFile(path, "rb", &encoding);
  if (!file) return text;
  while (const std::optional<QxStr> line = QwReadTextLine(file.Get(), encoding)) text += *line;
  return text;
}
