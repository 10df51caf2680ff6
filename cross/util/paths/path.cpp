#include "cross/util/paths/path.h"

#include <algorithm>
#include <array>

namespace {

// What the run-time library's path splitting keeps of a directory, a name and an extension.
constexpr std::size_t kMaxDirectory = 255;
constexpr std::size_t kMaxPart = 255;

constexpr std::array<std::string_view, 4> kUrlProtocols = {"http:", "https:", "ftp:", "file:"};
constexpr std::string_view kFileProtocol = "file:";

std::string_view Capped(std::string_view path) { return CutToLength(path, kPathCapacity); }

QxStr ReplaceSeparators(std::string_view path, char from, char to) {
  return QxStr(Capped(path)).Replace(from, to);
}

bool EndsWith(std::string_view text, char ch) { return QwEndsWithNoCase(text, {&ch, 1}); }

bool IsDotDot(std::string_view element) { return EqualsNoCase(element, kDotDot); }

}  // namespace

QxStr QwPathToBackslashes(std::string_view path) { return ReplaceSeparators(path, '/', '\\'); }
QxStr QwPathToSlashes(std::string_view path) { return ReplaceSeparators(path, '\\', '/'); }

bool QwConvertPathSeparators(QxStr& path, Slashes to) {
  if (path.IsEmpty()) return false;
  if (to == Slashes::kForward) {
    path.Replace('\\', '/');
  } else {
    path.Replace('/', '\\');
  }
  return true;
}

QxStr QwPathAddBackslash(std::string_view path) {
  QxStr result = Capped(path);
  if (EndsWith(result, '\\') || EndsWith(result, '/') || result.GetLength() >= kPathCapacity) {
    return result;
  }
  return result += '\\';
}

QxStr QwPathRemoveBackslash(std::string_view path) {
  if (EndsWith(path, '\\')) path.remove_suffix(1);
  return Capped(path);
}

bool QwIsUncPath(std::string_view path) { return path.starts_with(kUncPrefix); }

std::size_t QwFindSeparatorOrEnd(std::string_view text, std::size_t from) {
  const std::size_t separator = FindChar(text, '\\', from);
  return separator == kNotFound ? text.size() : separator;
}

std::size_t QwFindLastCharBefore(std::string_view text, std::size_t end, char ch) {
  return FindLastChar(text.substr(0, end), ch);
}

std::size_t QwFindLastBackslashBefore(std::string_view text, std::size_t end) {
  const std::size_t separator = QwFindLastCharBefore(text, end, '\\');
  return separator == kNotFound ? 0 : separator;
}

bool QwIsRootPath(std::string_view path) {
  if (path == kBackslash) return true;
  if (path.size() == 3 && CharLength(path, 0) == 1 && path.substr(1) == ":\\") return true;
  const std::size_t root = QwUncRootLength(path);
  return root > 0 && path.size() == root + 1;
}

std::size_t QwUncRootLength(std::string_view path) {
  if (!QwIsUncPath(path)) return 0;
  const std::size_t server_end = FindChar(path, '\\', 2);
  if (server_end == kNotFound) return 0;
  const std::size_t share_end = FindChar(path, '\\', server_end + 1);
  return share_end == kNotFound ? 0 : share_end;
}

std::size_t QwUrlHostLength(std::string_view rest) {
  return QwIsUncPath(rest) ? QwFindSeparatorOrEnd(rest, 2) : 0;
}

QxStr QwCommonPrefix(std::string_view a, std::string_view b, std::size_t size) {
  std::size_t length = 0;
  while (length < a.size() && length < b.size()) {
    const std::size_t step = CharLength(a, length);
    if (!EqualsNoCase(a.substr(length, step), b.substr(length, CharLength(b, length)))) break;
    length += step;
  }
  return CutToLength(a.substr(0, length), size ? size - 1 : 0);
}

std::optional<std::string_view> QwUrlProtocol(std::string_view text, bool no_file) {
  for (const std::string_view protocol : kUrlProtocols) {
    if (no_file && protocol == kFileProtocol) continue;
    if (QwStrStartsWith(text, protocol, Case::kIgnore)) return protocol;
  }
  return std::nullopt;
}

bool QwPathNextPrefix(QxStr& out, std::string_view path, std::size_t& position) {
  if (position >= path.size()) return false;
  const std::size_t separator = FindChar(path, '\\', position);
  if (separator == kNotFound) {
    out = path;
    position = path.size();
    return false;
  }
  out = path.substr(0, separator);
  position = separator + 1;
  return true;
}

bool QwPathNextParent(QxStr& out, std::string_view path, std::size_t& dropped) {
  if (dropped >= path.size()) return false;
  const std::size_t separator = FindLastChar(path.substr(0, path.size() - dropped), '\\');
  if (separator == kNotFound) return false;
  out = path.substr(0, separator);
  dropped = path.size() - separator;
  return true;
}

FileNameParts QwSplitFileName(std::string_view path) {
  const std::size_t backslash = FindLastChar(path, '\\');
  const std::size_t slash = FindLastChar(path, '/');
  std::size_t name_start = 0;
  if (backslash != kNotFound || slash != kNotFound) {
    name_start = (backslash == kNotFound ? slash
                  : slash == kNotFound   ? backslash
                                         : std::max(backslash, slash)) +
                 1;
  } else if (path.size() >= 2 && CharLength(path, 0) == 1 && path[1] == ':') {
    name_start = 2;
  }
  const std::string_view name = path.substr(name_start);
  const std::size_t dot = FindLastChar(name, '.');
  return {path.substr(0, name_start), name.substr(0, dot),
          dot == kNotFound ? std::string_view() : name.substr(dot)};
}

std::string_view QwPathWithoutExtension(std::string_view path) {
  const FileNameParts parts = QwSplitFileName(path);
  return path.substr(0, parts.folder.size() + parts.base.size());
}

LocationParts QwSplitLocation(std::string_view location) {
  const QxStr text = QwPathToBackslashes(location);
  std::string_view rest = text;
  LocationParts parts;

  const std::size_t colon = FindChar(rest, ':');
  const std::size_t prefix = colon == kNotFound ? 0 : colon + 1;
  const bool is_drive = prefix == 2 && CharLength(rest, 0) == 1;
  (is_drive ? parts.source : parts.protocol) = rest.substr(0, prefix);
  rest.remove_prefix(prefix);

  const bool has_protocol = prefix > 0 && !is_drive;
  const std::size_t root = has_protocol ? QwUrlHostLength(rest) : QwUncRootLength(rest);
  if (root > 0) parts.source = rest.substr(0, root);
  rest.remove_prefix(root);

  const FileNameParts name = QwSplitFileName(rest);
  parts.directory = CutToLength(name.folder, kMaxDirectory);
  parts.file = CutToLength(name.base, kMaxPart);
  parts.extension = CutToLength(name.extension, kMaxPart);
  return parts;
}

QxStr QwCanonicalizePath(std::string_view path) {
  path = Capped(path);
  QxStr out;
  std::size_t i = 0;
  if (QwIsUncPath(path)) {
    out = kUncPrefix;
    i = 2;
  }
  while (i < path.size()) {
    if (path[i] == '\\') {
      if (!EndsWith(out, '\\')) out += '\\';
      while (i < path.size() && path[i] == '\\') ++i;
      continue;
    }
    const std::size_t end = QwFindSeparatorOrEnd(path, i);
    const std::string_view element = path.substr(i, end - i);
    const bool last = end == path.size();
    if (element == kDot || (last && IsDotDot(element))) {
      // Dropped with its separator; a final "." or ".." removes nothing.
      i = last ? end : end + 1;
    } else if (IsDotDot(element)) {
      if (QwIsRootPath(out)) {
        i = end + 1;
      } else {
        const QxStr kept = QwPathRemoveBackslash(out);
        const std::size_t parent = FindLastChar(kept, '\\');
        out = parent == kNotFound ? QxStr() : kept.Slice(0, parent + 1);
        i = end;
      }
    } else {
      out += last ? element : QwStrTrim(element);
      i = end;
    }
  }
  return QxStr(Capped(out));
}
