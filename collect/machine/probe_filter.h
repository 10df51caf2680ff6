// The probe filter: item patterns by kind (drives, trees, directories, files, registry trees, keys
// and values, included lists, operating-system items, INI items), read from item list files, and
// the question whether a path is covered by the items of a kind.
#pragma once

#include "cross/util/base/win32.h"

#include <array>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "cross/util/system/os_version.h"
#include "cross/util/text/qx_str.h"
#include "cross/util/text/string_set.h"

enum QxItemKind : unsigned {
  kItemDrive = 0,
  kItemTree = 1,
  kItemDir = 2,
  kItemFile = 3,
  kItemRegTree = 4,
  kItemRegKey = 5,
  kItemRegVal = 6,
  kItemInclude = 7,
  kItemOs = 8,
  kItemIni = 9,
};
inline constexpr std::size_t kItemKindCount = 10;

// The kind of a list file's section name, case ignored.
std::optional<QxItemKind> QxItemKindFromName(std::string_view name);

// The operating-system list of a Windows version; none for a platform that has none.
std::optional<std::string_view> QxChooseOsList(const OsVersion& version, DWORD build_number);

class QxProbeFilter {
 public:
  // False, leaving the set as it was, when it holds the text already, whatever its case.
  bool Add(QxItemKind kind, QxStr item) { return sets_[kind].Add(std::move(item)); }
  const QxStrSet& GetSet(QxItemKind kind) const { return sets_[kind]; }

  // A Dir or RegKey item covers what it names itself and nothing below it; an item of another
  // kind covers whatever its pattern matches.
  bool Match(std::string_view path, QxItemKind kind) const;
  // Through the registry trees, keys and values in turn.
  bool MatchRegistry(std::string_view registry_path) const;

  // Reads a list file, and with `recurse` the lists that it includes, into the table. With
  // `defaults`, the classes' tree and the user's hive are added as registry trees. False when the
  // file can't be read, or was read into the table already.
  bool ReadItemList(const QxStr& path, bool defaults, bool recurse, bool expand);
  // The operating-system list of the running Windows, found beside the list file.
  bool AddOsList(const QxStr& list_path);

 private:
  // Reads one list file and closes it; with `recurse`, the lists it includes go to `included`
  // rather than into the table.
  bool ReadOneList(const QxStr& path, bool recurse, bool expand, std::vector<QxStr>& included);

  std::array<QxStrSet, kItemKindCount> sets_;
};

// The table of a list file and, when asked, the operating-system list; none when the list file
// can't be read.
std::unique_ptr<QxProbeFilter> QxLoadProbeFilter(const QxStr& path, bool with_os_list);

// Null matches nothing.
bool QxProbeFilterMatchRegistry(const QxProbeFilter* filter, std::string_view registry_path);
