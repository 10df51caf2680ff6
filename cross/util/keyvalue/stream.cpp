#include "cross/util/keyvalue/stream.h"

#include "cross/util/text/multibyte.h"

bool QxStream::SetPosition(QxStreamPos position) {
  if (position > text_.size()) return false;
  position_ = position;
  return true;
}

std::optional<std::string_view> QxStream::ReadUntil(std::string_view delimiter) {
  const std::string_view rest = GetText().substr(position_);
  if (rest.empty()) return std::nullopt;
  const std::size_t found = delimiter.empty() ? kNotFound : QwStrFindNoCase(rest, delimiter);
  const std::string_view piece =
      found == kNotFound ? rest : rest.substr(0, found + delimiter.size());
  position_ += piece.size();
  return piece;
}

void QxStream::Write(std::string_view text) {
  text_.replace(position_, std::string::npos, text);
  position_ = text_.size();
}
