// A set of texts that ignores letter case and counts the duplicates it refused.
#pragma once

#include <set>
#include <string_view>

#include "cross/util/text/qx_str.h"

class QxStrSet {
 public:
  // False, keeping the first spelling, when the text is there already.
  bool Add(QxStr text) {
    const bool added = texts_.insert(std::move(text)).second;
    if (!added) ++duplicates_;
    return added;
  }

  bool Contains(std::string_view text) const { return texts_.contains(text); }
  bool IsEmpty() const { return texts_.empty(); }
  std::size_t GetCount() const { return texts_.size(); }
  std::size_t GetDuplicateCount() const { return duplicates_; }

  auto begin() const { return texts_.begin(); }
  auto end() const { return texts_.end(); }

 private:
  std::set<QxStr, iTCHAR_less> texts_;
  std::size_t duplicates_ = 0;
};
