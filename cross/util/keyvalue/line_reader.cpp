#include "cross/util/keyvalue/line_reader.h"

namespace {

constexpr std::size_t kLinePiece = 8192;

}  // namespace

std::optional<QxStr> QxReadWholeLine(keyvalue_pending::TextFile& file) {
  std::optional<QxStr> line = file.ReadLine(kLinePiece);
  while (line && !line->View().ends_with('\n')) {
    const std::optional<QxStr> more = file.ReadLine(kLinePiece);
    if (!more) break;
    *line += *more;
  }
  return line;
}
