// A walk over a range of a container that hands out copies of its entries.
#pragma once

#include <optional>

template <class Container>
class QxIterator {
 public:
  using Position = typename Container::const_iterator;
  using Value = typename Container::value_type;

  // Without a container, an empty range.
  QxIterator() = default;
  explicit QxIterator(const Container* container) { Reset(container); }

  // None at the end of the range.
  std::optional<Value> Next() {
    if (position_ == end_) return std::nullopt;
    return *position_++;
  }

  // The whole container, or nothing.
  void Reset(const Container* container) {
    if (container) {
      SetRange(container->begin(), container->end());
    } else {
      SetRange({}, {});
    }
  }

  void SetRange(Position first, Position end) {
    position_ = first;
    end_ = end;
  }

 private:
  Position position_{};
  Position end_{};
};
