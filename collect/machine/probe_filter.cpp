#include "collect/machine/probe_filter.h"

#include "cross/util/config/user_hive.h"
#include "cross/util/diagnostics/errors.h"
#include "cross/util/diagnostics/trace.h"
#include "cross/util/folders/dir_macros.h"
#include "cross/util/location/unc_object.h"
#include "cross/util/location/url_user_info.h"
#include "cross/util/paths/path.h"
#include "cross/util/paths/path_lookup.h"
#include "cross/util/textfiles/text_file.h"
#include "cross/util/textfiles/text_lines.h"

namespace {

struct KindName {
  const char* name;
  QxItemKind kind;
};

// In the order in which a name is looked up; "Ini" comes before "OS", unlike their kinds.
constexpr KindName kKindNames[] = {
    {"Drive", kItemDrive},   {"Tree", kItemTree},       {"Dir", kItemDir},
    {"File", kItemFile},     {"RegTree", kItemRegTree}, {"RegKey", kItemRegKey},
    {"RegVal", kItemRegVal}, {"Include", kItemInclude}, {"Ini", kItemIni},
    {"OS", kItemOs},
};

// The longest line that a list holds, without its terminator.
constexpr std::size_t kMaxLine = MAX_PATH - 1;
// How deep lists may include each other; a list deeper still is left out with an error.
constexpr int kMaxIncludeDepth = 32;
constexpr char kClassesTree[] = "HKLM\\SOFTWARE\\Classes";
constexpr char kBelow[] = "\\*";
constexpr DWORD kWinMeMinor = 90;
constexpr DWORD kWin95OsrBuild = 1111;
constexpr DWORD kBuildMask = 0xFFFF;

// The cached OS version carries no build number, which tells the two Windows 95 lists apart.
DWORD ReadBuildNumber() {
  OSVERSIONINFOA info{};
  info.dwOSVersionInfoSize = sizeof info;
  return GetVersionExA(&info) ? info.dwBuildNumber : 0;
}

std::string_view WithoutLineEnd(std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  return line;
}

// One spelling for every way of writing a path, so that lists that include each other are read
// once however their include lines spell them.
QxStr IncludeKey(const QxStr& path) {
  if (QwSplitLocation(path).protocol.IsEmpty()) {
    if (std::optional<QxStr> expanded = QwExpandPath(path, MAX_PATH)) return *expanded;
  }
  return QwCanonicalizePath(QwPathToBackslashes(path));
}

// The path of an include line, relative to the list that holds it unless it is a full location;
// none when it doesn't expand.
std::optional<QxStr> IncludedPath(const QxStr& line, const QxStr& including_path) {
  // A list at a URL is written with slashes, and its includes are beside it all the same.
  const QxStr including = QwPathToBackslashes(including_path);
  const std::size_t backslash = including.ReverseFind('\\');
  // A drive, a share or a protocol, as a directory macro gives one, names the list itself.
  const LocationParts parts = QwSplitLocation(line);
  const bool full = !parts.protocol.IsEmpty() || !parts.source.IsEmpty();
  QxStr path = full || backslash == kNotFound ? line : including.Slice(0, backslash + 1) + line;
  if (path.GetLength() > kMaxLine) return std::nullopt;
  if (!QwSplitLocation(path).protocol.IsEmpty()) return path;
  return QwExpandPath(path, MAX_PATH);
}

}  // namespace

std::optional<QxItemKind> QxItemKindFromName(std::string_view name) {
  for (const KindName& entry : kKindNames) {
    if (EqualsNoCase(name, entry.name)) return entry.kind;
  }
  return std::nullopt;
}

std::optional<std::string_view> QxChooseOsList(const OsVersion& version, DWORD build_number) {
  switch (version.platform) {
    case Platform::kWin9x:
      if (version.major == 4 && version.minor >= kWinMeMinor) return "osme.lst";
      return (build_number & kBuildMask) == kWin95OsrBuild ? "os95b.lst" : "os95a.lst";
    case Platform::kNt:
      if (version.major <= 4) return "osnt.lst";
      if (version.major == 5) return version.minor == 0 ? "os2k.lst" : "osxp.lst";
      switch (OsVersionCode(version, /*allow_later=*/false)) {
        case kOsVista: return version.wow64 ? "osvistax64.lst" : "osvistax86.lst";
        case kOsWin7: return version.wow64 ? "osW7x64.lst" : "osW7x86.lst";
        default: return "osxp.lst";
      }
    default: return std::nullopt;
  }
}

bool QxProbeFilter::Match(std::string_view path, QxItemKind kind) const {
  const QxStr text(path);
  for (const QxStr& item : sets_[kind]) {
    if (!text.MatchNoCase(item)) continue;
    if (kind != kItemDir && kind != kItemRegKey) return true;
    if (!text.MatchNoCase(item + kBelow)) return true;
  }
  return false;
}

bool QxProbeFilter::MatchRegistry(std::string_view registry_path) const {
  return Match(registry_path, kItemRegTree) || Match(registry_path, kItemRegKey) ||
         Match(registry_path, kItemRegVal);
}

bool QxProbeFilter::ReadItemList(const QxStr& path, bool defaults, bool recurse, bool expand) {
  std::vector<QxStr> included;
  if (!ReadOneList(path, recurse, expand, included)) return false;
  // Lists to read, the next last, each with how deep it is included. A list is closed before those
  // it includes are read, so that a chain of them holds one file open at a time.
  struct Pending {
    QxStr path;
    int depth;
  };
  std::vector<Pending> pending;
  const auto add_pending = [&](const std::vector<QxStr>& paths, int depth) {
    for (auto path = paths.rbegin(); path != paths.rend(); ++path)
      pending.push_back({*path, depth});
  };
  add_pending(included, 1);
  while (!pending.empty()) {
    const Pending next = std::move(pending.back());
    pending.pop_back();
    if (next.depth > kMaxIncludeDepth) {
      QxRaiseError(kErrIncludeTooDeep, QwWithoutUrlUserInfo(next.path), kMaxIncludeDepth);
      continue;
    }
    // A list that can't be read, or was read already, is left out.
    std::vector<QxStr> inner;
    if (ReadOneList(next.path, /*recurse=*/true, expand, inner)) add_pending(inner, next.depth + 1);
  }
  if (defaults) {
    Add(kItemRegTree, kClassesTree);
    if (std::optional<QxStr> hive = QwGetUserHiveKeyName()) Add(kItemRegTree, *hive);
  }
  return true;
}

bool QxProbeFilter::ReadOneList(const QxStr& path, bool recurse, bool expand,
                                std::vector<QxStr>& included) {
  if (recurse && !Add(kItemInclude, IncludeKey(path))) return false;
  QxUncObjectPtr location(path);
  const std::optional<QxStr> local = location ? location->GetLocalPath() : std::nullopt;
  if (!local) return false;
  Encoding encoding = Encoding::kAnsi;
  const UniqueFile file = QwOpenTextFile(*local, "r", &encoding, Convert::kYes);
  if (!file) return false;

  QxItemKind kind = kItemInclude;
  bool open_section = false;
  while (const std::optional<QxStr> read = QxReadWholeLine(file.Get(), encoding)) {
    if (read->View().starts_with(';')) continue;
    QxStr line(QwStrTrim(WithoutLineEnd(*read)));
    if (line.View().starts_with('[')) {
      const std::optional<QxItemKind> named =
          QxItemKindFromName(QwStrTrim(QwStrTrim(line, '['), ']'));
      open_section = named.has_value();
      if (named) kind = *named;
      continue;
    }
    if (line.IsEmpty() || !open_section) continue;
    // A longer line would be taken in pieces, each an item of its own.
    if (line.GetLength() > kMaxLine) {
      QxTrace::TraceWarning(kTraceErrors, "Item too long in %s", path.c_str());
      continue;
    }
    if (expand) {
      if (std::optional<QxStr> expanded = QwExpandDirMacros(line)) {
        line = CutToLength(*expanded, kMaxLine);
      }
    }
    if (kind != kItemInclude) {
      Add(kind, line);
      continue;
    }
    const std::optional<QxStr> include = IncludedPath(line, path);
    if (!include) continue;
    if (recurse) {
      included.push_back(*include);
    } else {
      Add(kItemInclude, *include);
    }
  }
  return true;
}

bool QxProbeFilter::AddOsList(const QxStr& list_path) {
  const std::optional<std::string_view> name = QxChooseOsList(CachedOsVersion(), ReadBuildNumber());
  if (!name) {
    QxRaiseError(kErrUnknownPlatform);
    return false;
  }
  const std::size_t backslash = list_path.ReverseFind('\\');
  if (backslash == kNotFound) return false;
  const QxStr path = list_path.Slice(0, backslash + 1) + QxStr(*name);
  QxUncObjectPtr location(path);
  const std::optional<QxStr> local = location ? location->GetLocalPath() : std::nullopt;
  if (!local) {
    QxRaiseError(kErrFileNotFound, QwWithoutUrlUserInfo(path));
    return false;
  }
  Encoding encoding = Encoding::kAnsi;
  const UniqueFile file = QwOpenTextFile(*local, "r", &encoding, Convert::kYes);
  if (!file) {
    QxRaiseError(kErrFileNotFound, *local);
    return false;
  }
  while (const std::optional<QxStr> read = QxReadWholeLine(file.Get(), encoding)) {
    std::string_view item = WithoutLineEnd(*read);
    item = item.substr(0, FindChar(item, ','));
    if (!item.empty() && item.size() <= kMaxLine) Add(kItemOs, QxStr(item));
  }
  return true;
}

std::unique_ptr<QxProbeFilter> QxLoadProbeFilter(const QxStr& path, bool with_os_list) {
  auto filter = std::make_unique<QxProbeFilter>();
  if (!filter->ReadItemList(path, /*defaults=*/true, /*recurse=*/true, /*expand=*/true)) {
    return nullptr;
  }
  if (with_os_list) filter->AddOsList(path);
  return filter;
}

bool QxProbeFilterMatchRegistry(const QxProbeFilter* filter, std::string_view registry_path) {
  return filter && filter->MatchRegistry(registry_path);
}
