#include "collect/template/file_paths.h"

#include "cross/util/config/reg_key.h"
#include "cross/util/config/registry_names.h"
#include "cross/util/folders/product_dirs.h"
#include "cross/util/paths/path.h"
#include "cross/util/system/system_path_map.h"
#include "cross/util/text/multibyte.h"

namespace {

constexpr char kMacroMark = '%';

}  // namespace

QxStr QxExpandProductDir(const QxStr& path) {
  if (path.GetLength() < 2 || path[0] != kMacroMark) return path;
  const std::size_t close = FindChar(path, kMacroMark, 1);
  if (close == kNotFound) return path;
  QxStr directory;
  if (!QwGetDir(path.Slice(1, close).View(), directory)) return path;
  directory = QwPathAddBackslash(directory);
  const std::string_view macro = path.View().substr(0, close + 1);
  std::string_view rest = path.View();
  QxStr expanded;
  for (std::size_t found; (found = FindText(rest, macro, Case::kIgnore)) != kNotFound;) {
    expanded += rest.substr(0, found);
    expanded += directory;
    rest.remove_prefix(found + macro.size());
    if (rest.starts_with('\\')) rest.remove_prefix(1);
  }
  expanded += rest;
  return QxStr(CutToLength(expanded, kPathCapacity));
}

std::optional<QxStr> QxQueryRegistryPath(std::string_view text) {
  text = CutToLength(text, kPathCapacity - 1);
  const std::size_t first = FindChar(text, '\\');
  const std::size_t last = FindLastChar(text, '\\');
  if (first == kNotFound || last == first) return std::nullopt;
  const HKEY root = QwNameToHKey(text.substr(0, first));
  if (!root) return std::nullopt;
  const RegKey key = RegKey::Open(root, text.substr(first + 1, last - first - 1), KEY_QUERY_VALUE);
  const std::optional<RegValue> value = key.Read(QxStr(text.substr(last + 1)));
  if (!value) return std::nullopt;
  return QxStr(CutToLength(value->ToText(), kPathCapacity - 1));
}

QxStr QxRedirectSystemPath(const QxStr& path, bool to_sysnative) {
  const std::optional<QxStr> mapped = to_sysnative
                                          ? QwSystem32ToSysnative(path, PathText::kSinglePath)
                                          : QwSysnativeToSystem32(path, PathText::kSinglePath);
  // The alias is one letter longer, so twice the length is room enough for either way.
  return mapped && mapped->GetLength() <= 2 * path.GetLength() ? *mapped : path;
}
