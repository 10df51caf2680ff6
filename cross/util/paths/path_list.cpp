#include "cross/util/paths/path_list.h"

#include <algorithm>

#include "cross/util/paths/path.h"

bool QwPathIsUnder(std::string_view parent, std::string_view child) {
  const QxStr outer = QwPathAddBackslash(parent);
  const QxStr inner = QwPathAddBackslash(child);
  if (outer.GetLength() < 2 || inner.GetLength() < 2) return false;
  return inner.GetLength() > outer.GetLength() && QwStrStartsWith(inner, outer, Case::kIgnore);
}

std::vector<QxStr> QwPrunePathList(const std::vector<QxStr>& paths) {
  std::vector<QxStr> candidates;
  for (const QxStr& path : paths) {
    const QxStr directory = QwPathAddBackslash(path);
    if (candidates.empty() || candidates.back() != directory) candidates.push_back(directory);
  }
  std::vector<QxStr> survivors;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const auto covers = [&](std::size_t j) {
      return j != i && ((j < i && EqualsNoCase(candidates[j], candidates[i])) ||
                        QwPathIsUnder(candidates[j], candidates[i]));
    };
    bool covered = false;
    for (std::size_t j = 0; j < candidates.size() && !covered; ++j) covered = covers(j);
    if (!covered) survivors.push_back(candidates[i]);
  }
  return survivors;
}
