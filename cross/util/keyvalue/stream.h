// An in-memory text stream with one position for reading and writing.
#pragma once

#include <optional>
#include <string>
#include <string_view>

using QxStreamPos = std::size_t;

class QxStream {
 public:
  QxStream() = default;
  // Stands at the start of `text`, ready to be read.
  explicit QxStream(std::string_view text) : text_(text) {}

  void Reset() { *this = QxStream(); }
  std::string_view GetText() const { return text_; }

  QxStreamPos GetPosition() const { return position_; }
  // False, changing nothing, for a position beyond the text.
  bool SetPosition(QxStreamPos position);

  // The next piece, up to and including the delimiter (case ignored) or up to the end; none at the
  // end. The view lasts until the next write.
  std::optional<std::string_view> ReadUntil(std::string_view delimiter);

  // Writes at the position, and cuts off whatever followed it.
  void Write(std::string_view text);

 private:
  std::string text_;
  QxStreamPos position_ = 0;
};
