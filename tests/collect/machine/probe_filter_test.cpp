#include "collect/machine/probe_filter.h"

#include "collect/machine/machine.h"
#include "cross/util/base/handle.h"
#include "cross/util/diagnostics/error_list.h"
#include "cross/util/folders/dir_macros.h"
#include "cross/util/location/remote_object.h"
#include "cross/util/paths/path.h"
#include "tests/collect/machine/machine_fixture.h"

namespace {

std::vector<QxStr> Items(const QxProbeFilter& filter, QxItemKind kind) {
  const QxStrSet& set = filter.GetSet(kind);
  return {set.begin(), set.end()};
}

std::string Utf16(std::string_view ascii) {
  std::string bytes = "\xFF\xFE";
  for (const char ch : ascii) bytes += {ch, '\0'};
  return bytes;
}

TEST(ProbeFilter, ReadsItemsBySection) {
  const TestFolder folder;
  const QxStr list = folder.Write("probe.flt",
                                  "before any section\n"
                                  "[Dir]\n"
                                  "C:\\Windows\n"
                                  "  ;not a comment\n"
                                  ";a comment\n"
                                  "c:\\windows\n"
                                  "[ RegKey ]\n"
                                  "in no section\n"
                                  "  [RegKey]  \n"
                                  "\n"
                                  "HKLM\\Software\\A  \n"
                                  "[[File]]\n"
                                  "C:\\x.txt\n"
                                  "[Other]\n"
                                  "skipped\n"
                                  "[os]\n"
                                  "Windows XP\n"
                                  "[Include]\n"
                                  "sub\\more.flt\n");
  QxProbeFilter filter;
  ASSERT_TRUE(filter.ReadItemList(list, false, false, false));
  EXPECT_THAT(Items(filter, kItemDir), testing::ElementsAre(";not a comment", "C:\\Windows"));
  EXPECT_EQ(filter.GetSet(kItemDir).GetDuplicateCount(), 1u);
  EXPECT_THAT(Items(filter, kItemRegKey), testing::ElementsAre("HKLM\\Software\\A"));
  EXPECT_THAT(Items(filter, kItemFile), testing::ElementsAre("C:\\x.txt"));
  EXPECT_THAT(Items(filter, kItemOs), testing::ElementsAre("Windows XP"));
  // Without recursion an include is only noted.
  EXPECT_THAT(Items(filter, kItemInclude), testing::ElementsAre(folder.Path("sub\\more.flt")));
  EXPECT_TRUE(filter.GetSet(kItemRegTree).IsEmpty());
  EXPECT_FALSE(filter.ReadItemList(folder.Path("missing.flt"), false, false, false));
}

TEST(ProbeFilter, ReadsEveryIncludedListOnceHoweverItIsSpelt) {
  const TestFolder folder;
  folder.Write("a.flt", "[Include]\na.flt\nsub\\more.flt\nb.flt\nmissing.flt\n[File]\nA\n");
  folder.Write("b.flt", "[Include]\nx\\..\\A.FLT\n.\\\\b.flt\nsub/more.flt\n[File]\nB\n");
  folder.Write("sub\\more.flt", "[File]\nMORE\n[Include]\n..\\a.flt\n..\\sub\\..\\b.flt\n");
  const std::unique_ptr<QxProbeFilter> filter =
      QxLoadProbeFilter(folder.Path("sub\\..\\a.flt"), false);
  ASSERT_NE(filter, nullptr);
  EXPECT_THAT(Items(*filter, kItemFile), testing::ElementsAre("A", "B", "MORE"));
  EXPECT_EQ(filter->GetSet(kItemFile).GetDuplicateCount(), 0u);
  EXPECT_EQ(filter->GetSet(kItemInclude).GetCount(), 4u);
  // The defaults come with the first list only.
  EXPECT_TRUE(filter->GetSet(kItemRegTree).Contains("HKLM\\SOFTWARE\\Classes"));

  // A list at a location written with slashes includes the lists beside it.
  const std::unique_ptr<QxProbeFilter> located =
      QxLoadProbeFilter("file:///" + QwPathToSlashes(folder.Path("b.flt")), false);
  ASSERT_NE(located, nullptr);
  EXPECT_THAT(Items(*located, kItemFile), testing::ElementsAre("A", "B", "MORE"));
}

TEST(ProbeFilter, TakesAnIncludeOfAFullLocationAsItStands) {
  const TestFolder folder;
  const QxStr other = folder.Write("other\\b.flt", "[File]\nB\n");
  const QxStr list = folder.Write("data\\a.flt", "[Include]\n" + other + "\n[File]\nA\n");
  const std::unique_ptr<QxProbeFilter> filter = QxLoadProbeFilter(list, false);
  ASSERT_NE(filter, nullptr);
  EXPECT_THAT(Items(*filter, kItemFile), testing::ElementsAre("A", "B"));
}

// A list whose download finds out whether the lists that include it are still open.
class WatchingList : public QxRemoteObject {
 public:
  using QxRemoteObject::QxRemoteObject;
  static std::unique_ptr<QxUncObject> Create(const QxStr& location) {
    return std::make_unique<WatchingList>(location);
  }
  bool GetLocalFile(const QxStr& destination) override {
    for (const QxStr& path : watched) {
      const UniqueHandle alone(CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                           FILE_ATTRIBUTE_NORMAL, nullptr));
      if (!alone) still_open.push_back(path);
    }
    WriteFileBytes(destination, "[File]\nWATCHED\n");
    return true;
  }

  static inline std::vector<QxStr> watched;
  static inline std::vector<QxStr> still_open;
};

// Lists may include each other deep, but each is closed before those it includes are read, and
// past a bound they are left out with an error.
TEST(ProbeFilter, ReadsIncludedListsOneAtATimeAndNoDeeperThanItsBound) {
  const TestFolder folder;
  QxUncObject::RegisterProtocol("watching:", WatchingList::Create);
  WatchingList::watched = {folder.Write("a.flt", "[Include]\nb.flt\n[File]\nA\n"),
                           folder.Write("b.flt", "[Include]\nwatching://host/c.flt\n")};
  ASSERT_NE(QxLoadProbeFilter(WatchingList::watched[0], false), nullptr);
  EXPECT_THAT(WatchingList::still_open, testing::IsEmpty());

  constexpr int kLists = 40;
  for (int list = 0; list < kLists; ++list) {
    folder.Write(QxStr::Format("%d.flt", list),
                 QxStr::Format("[File]\nF%02d\n[Include]\n%d.flt\n", list, list + 1));
  }
  QxClearErrors();
  const std::unique_ptr<QxProbeFilter> filter = QxLoadProbeFilter(folder.Path("0.flt"), false);
  ASSERT_NE(filter, nullptr);
  // The first list and the 32 levels below it.
  const std::vector<QxStr> files = Items(*filter, kItemFile);
  ASSERT_EQ(files.size(), 33u);
  EXPECT_EQ(files.back(), "F32");
  const QxErrList& errors = QxGetThreadErrors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].code, kErrIncludeTooDeep);
  EXPECT_THAT(errors[0].text.View(), testing::HasSubstr(folder.Path("33.flt").View()));
  QxClearErrors();
}

TEST(ProbeFilter, ExpandsDirectoryMacros) {
  const TestContext context;
  const TestFolder folder;
  QxProbeFilter filter;
  ASSERT_TRUE(
      filter.ReadItemList(folder.Write("m.flt", "[Tree]\n%windir%\\*\n"), false, false, true));
  EXPECT_THAT(Items(filter, kItemTree), testing::ElementsAre(*QwExpandDirMacros("%windir%\\*")));
}

TEST(ProbeFilter, DirectoriesAndKeysCoverOnlyWhatTheyName) {
  const struct {
    QxItemKind kind;
    const char* item;
    const char* path;
    bool covered;
  } cases[] = {
      {kItemDir, "D:\\Windows", "D:\\WINDOWS", true},
      {kItemDir, "D:\\Windows", "D:\\Windows\\System32", false},
      {kItemDir, "D:\\Windows\\*", "D:\\Windows\\System32", true},
      {kItemDir, "D:\\Windows\\*", "D:\\Windows", false},
      {kItemDir, "D:\\Windows\\*", "D:\\Windows\\System32\\drivers", false},
      {kItemTree, "D:\\Windows\\*", "D:\\Windows\\System32\\drivers", true},
      {kItemRegKey, "HKLM\\Soft*", "HKLM\\Software", true},
      {kItemRegKey, "HKLM\\Soft*", "HKLM\\Software\\Classes", false},
      {kItemRegTree, "HKLM\\Soft*", "HKLM\\Software\\Classes", true},
  };
  for (const auto& c : cases) {
    QxProbeFilter filter;
    filter.Add(c.kind, c.item);
    EXPECT_EQ(filter.Match(c.path, c.kind), c.covered) << c.item << " " << c.path;
  }
  QxProbeFilter filter;
  EXPECT_TRUE(filter.Add(kItemRegVal, "HKLM\\A\\value"));
  EXPECT_FALSE(filter.Add(kItemRegVal, "hklm\\a\\VALUE"));
  EXPECT_TRUE(QxProbeFilterMatchRegistry(&filter, "HKLM\\A\\Value"));
  EXPECT_FALSE(QxProbeFilterMatchRegistry(&filter, "HKLM\\A"));
  EXPECT_FALSE(QxProbeFilterMatchRegistry(nullptr, "HKLM\\A\\value"));
  EXPECT_EQ(QxItemKindFromName("regval"), kItemRegVal);
  EXPECT_EQ(QxItemKindFromName("Ini"), kItemIni);
  EXPECT_EQ(QxItemKindFromName("Registry"), std::nullopt);
}

TEST(OsList, FollowsTheWindowsVersion) {
  using enum Platform;
  const struct {
    OsVersion version;
    DWORD build;
    std::optional<std::string_view> list;
  } cases[] = {
      {{kWin9x, 4, 0}, 950, "os95a.lst"},
      {{kWin9x, 4, 0}, 0x04000457, "os95b.lst"},
      {{kWin9x, 4, 10}, 1998, "os95a.lst"},
      {{kWin9x, 4, 90}, 3000, "osme.lst"},
      {{kNt, 4, 0}, 1381, "osnt.lst"},
      {{kNt, 5, 0}, 2195, "os2k.lst"},
      {{kNt, 5, 1}, 2600, "osxp.lst"},
      {{kNt, 5, 2}, 3790, "osxp.lst"},
      {{kNt, 6, 0, false}, 6002, "osvistax86.lst"},
      {{kNt, 6, 0, true}, 6002, "osvistax64.lst"},
      {{kNt, 6, 1, false}, 7601, "osW7x86.lst"},
      {{kNt, 6, 1, true}, 7601, "osW7x64.lst"},
      {{kNt, 6, 2, true}, 9200, "osxp.lst"},
      {{kNt, 10, 0, true}, 19045, "osxp.lst"},
      {{kOther, 3, 1}, 0, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(QxChooseOsList(c.version, c.build), c.list)
        << c.version.major << "." << c.version.minor << " " << c.build;
  }
}

TEST(OsList, ItemsEndAtTheirCommaAndLoseTheirLineEnd) {
  const TestFolder folder;
  const QxStr name(*QxChooseOsList(CachedOsVersion(), 0));
  QxProbeFilter filter;
  EXPECT_FALSE(filter.AddOsList(folder.Path("probe.flt")));
  EXPECT_THAT(TakeErrorCodes(), testing::ElementsAre(kErrFileNotFound));

  folder.Write(name, Utf16("Windows 7,6.1\r\nService Pack 1\r\n\r\n"));
  ASSERT_TRUE(filter.AddOsList(folder.Path("probe.flt")));
  EXPECT_THAT(Items(filter, kItemOs), testing::ElementsAre("Service Pack 1", "Windows 7"));
  EXPECT_FALSE(filter.AddOsList("probe.flt"));
  EXPECT_THAT(TakeErrorCodes(), testing::IsEmpty());
}

TEST_F(MachineFixture, TheMachineKeepsItsProbeFilterUntilReloaded) {
  QxMachine machine;
  EXPECT_EQ(machine.GetProbeFilter(), nullptr);
  folder_.Write("root\\probe.flt", "[Dir]\nC:\\one\n");
  folder_.Write("root\\" + QxStr(*QxChooseOsList(CachedOsVersion(), 0)), "This Windows\n");
  const QxProbeFilter* filter = machine.GetProbeFilter();
  ASSERT_NE(filter, nullptr);
  EXPECT_THAT(Items(*filter, kItemOs), testing::ElementsAre("This Windows"));

  folder_.Write("root\\probe.flt", "[Dir]\nC:\\two\n");
  EXPECT_EQ(machine.GetProbeFilter(), filter);
  filter = machine.ReloadProbeFilter();
  ASSERT_NE(filter, nullptr);
  EXPECT_THAT(Items(*filter, kItemDir), testing::ElementsAre("C:\\two"));

  DeleteFileA(folder_.Path("root\\probe.flt").c_str());
  EXPECT_EQ(machine.ReloadProbeFilter(), nullptr);
  EXPECT_EQ(machine.GetProbeFilter(), filter);
}

}  // namespace
