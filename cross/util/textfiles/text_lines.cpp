#include "cross/util/textfiles/text_lines.h"

namespace {

constexpr std::size_t kLinePiece = 8192;

}  // namespace

std::optional<QxStr> QxReadWholeLine(FILE* file, Encoding encoding) {
  std::optional<QxStr> line = QwReadTextLine(file, encoding, kLinePiece);
  while (line && !line->View().ends_with('\n')) {
    const std::optional<QxStr> more = QwReadTextLine(file, encoding, kLinePiece);
    if (!more) break;
    *line += *more;
  }
  return line;
}

bool QxCloseWrittenFile(UniqueFile& file) {
  const bool flushed = std::fflush(file.Get()) == 0 && !std::ferror(file.Get());
  return std::fclose(file.Detach()) == 0 && flushed;
}
