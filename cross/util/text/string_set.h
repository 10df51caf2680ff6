// A set of texts that ignores letter case and counts the duplicates it refused.
#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string_view>

#include "cross/util/text/iterator.h"
#include "cross/util/text/qx_str.h"

class QxStrSet {
 public:
  using Texts = std::set<QxStr, iTCHAR_less>;
  using Position = QxIterator<Texts>;

  // False, keeping the first spelling, when the text is there already.
  bool Add(QxStr text) {
    const bool added = texts_.insert(std::move(text)).second;
    if (!added) ++duplicates_;
    return added;
  }

  bool Contains(std::string_view text) const { return texts_.contains(text); }
  bool Remove(std::string_view text) { return texts_.erase(QxStr(text)) > 0; }
  bool IsEmpty() const { return texts_.empty(); }
  std::size_t GetCount() const { return texts_.size(); }
  std::size_t GetDuplicateCount() const { return duplicates_; }

  auto begin() const { return texts_.begin(); }
  auto end() const { return texts_.end(); }

  // A position stands on an entry; adding to the set keeps it valid.
  std::unique_ptr<Position> NewPosition() const { return std::make_unique<Position>(&texts_); }
  static std::optional<QxStr> FetchAt(Position& position) { return position.Next(); }
  static void FreePosition(std::unique_ptr<Position>& position) { position.reset(); }

  // Starts at the first entry when `position` is null, and frees it after the last.
  std::optional<QxStr> GetNext(std::unique_ptr<Position>& position) const {
    if (!position) position = NewPosition();
    std::optional<QxStr> text = FetchAt(*position);
    if (!text) FreePosition(position);
    return text;
  }

 private:
  Texts texts_;
  std::size_t duplicates_ = 0;
};
