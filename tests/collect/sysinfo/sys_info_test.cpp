/*
 * Checks the behaviour that sets and collections share: collecting, walking values, searching by
 * type, saving and loading. FixedSet supplies known values, and MakeTree arranges such sets in
 * nested collections, so results do not depend on the host. Walks and searches keep their position
 * inside the object, so the order of calls within a test matters. Errors go to a shared list,
 * which the tests empty with TakeErrorCodes or QxClearErrors once they have looked at it.
 */
#include "collect/sysinfo/sys_info.h"

#include <string>

#include "collect/sysinfo/os_info.h"
#include "collect/sysinfo/sys_info_collection.h"
#include "cross/util/diagnostics/error_list.h"
#include "tests/collect/sysinfo/sys_values.h"
#include "tests/support/test.h"

namespace {

using testing::ElementsAre;

// A set with values of the test's choosing, which can be made to fail its collection.
class FixedSet : public QxSysInfo {
 public:
  FixedSet(QxStr name, DWORD type_id, QxKVList values = {}, bool fails = false)
      : QxSysInfo(std::move(name), type_id), values_(std::move(values)), fails_(fails) {}

  // The base class collects first even when the set is made to fail, so only the reported result
  // differs.
  bool Collect() override { return QxSysInfo::Collect() && !fails_; }
  // Hands over a fresh set of the chosen values on each call, then lets the base class finish.
  void PublishValues() override {
    SetAllValues(values_);
    QxSysInfo::PublishValues();
  }

 private:
  QxKVList values_;
  bool fails_;
};

std::vector<std::string> ChildNames(const QxSysInfoCollection& collection) {
  std::vector<std::string> names;
  for (const auto& entry : collection.GetChildren()) names.emplace_back(entry.first);
  return names;
}

// Gives a missing set a text of its own, so a search that ends can be compared within a list of
// names instead of dereferencing null.
std::string FoundName(QxSysInfo* set) { return set ? std::string(set->GetName()) : "(none)"; }

// Drives, memory and a lone set, in a tree that holds collections and a plain set side by side.
std::unique_ptr<QxSysInfoCollection> MakeTree() {
  // The mask 0 creates no children, so the tree holds just what is added here.
  auto tree = std::make_unique<QxSysInfoCollection>("Tree", 0);
  auto drives = std::make_unique<QxSysInfoCollection>("Drives", 0);
  // D: is added before C: on purpose: the tests expect C: first, by name and not by order of
  // adding.
  drives->AddChild(std::make_unique<FixedSet>("D:\\", kSysInfoDrive));
  drives->AddChild(std::make_unique<FixedSet>("C:\\", kSysInfoDrive));
  auto memory = std::make_unique<QxSysInfoCollection>("Memory LIST", 0);
  memory->AddChild(std::make_unique<FixedSet>(
      "Memory", kSysInfoMemory, QxKVList{{"MemoryLoad", "40"}, {"memoryload2", "1"}}));
  // Moving a collection leaves its local pointer null, so its children have to be added before
  // this point.
  tree->AddChild(std::move(drives));
  tree->AddChild(std::move(memory));
  tree->AddChild(std::make_unique<FixedSet>("Zip", kSysInfoDrive));
  return tree;
}

TEST(SysInfo, WalksValuesInKeyOrderWithTheirUnitsAndStartsOver) {
  // The keys differ in case to show that the order ignores it: memoryload comes before
  // MemoryLoad2. The lower-case key gets no percent sign, since units do not ignore case.
  FixedSet set("Memory", kSysInfoMemory,
               {{"TotalPhysicalMemory", "512"}, {"memoryload", "7"}, {"MemoryLoad2", "1"}});
  QxSysValue value;
  EXPECT_FALSE(set.GetNext(value)) << "an uncollected set gives nothing";
  set.Collect();
  const std::vector<std::string> expected = {"Memory|memoryload|7|", "Memory|MemoryLoad2|1|",
                                             "Memory|TotalPhysicalMemory|512| MB"};
  EXPECT_EQ(Walk(set), expected);
  // The call that returns false at the end also resets the position, so the second walk needs no
  // GetFirst.
  EXPECT_EQ(Walk(set), expected) << "after its last value a walk starts again";
  ASSERT_TRUE(set.GetFirst(value));
  EXPECT_EQ(value.key, "memoryload");
}

TEST(SysInfo, UnitsMatchTheKeyExactly) {
  const struct {
    const char* key;
    const char* unit;
  } cases[] = {
      {"AvailablePhysicalMemory", " MB"},
      {"MemoryLoad", "%"},
      {"PageFileInitialSize", " MB"},
      {"FreeSpaceAvailableToUser", " KB"},
      {"CurrentUsage", "%"},
      {"memoryload", ""},
      {"PageFileMaxSize", ""},
  };
  // The unit is meant to be appended to the value as it is: MB and KB bring their own leading
  // space, the percent sign has none.
  for (const auto& c : cases) EXPECT_EQ(QxGetValueUnit(c.key), c.unit) << c.key;
}

TEST(SysInfo, SaveKeepsASectionThatIsThereAndLoadTakesItBack) {
  FixedSet set("Memory", kSysInfoMemory, {{"MemoryLoad", "40"}});
  set.Collect();
  QxKVListMap sections;
  sections["Old"] = QxKVList{{"Kept", "1"}};
  // Section names ignore case, so old finds Old. The save gives true but leaves that section
  // untouched, and MemoryLoad is not merged into it.
  EXPECT_TRUE(set.Save("old", sections));
  EXPECT_TRUE(set.Save("New", sections));
  EXPECT_EQ(sections.GetValue("Old", "Kept"), "1");
  EXPECT_FALSE(sections.GetValue("Old", "MemoryLoad"));

  QxSysInfo loaded("Memory");
  EXPECT_TRUE(loaded.Load("NEW", sections));
  EXPECT_THAT(Walk(loaded), ElementsAre("Memory|MemoryLoad|40|%"));
  // A missing section is no failure: the load gives true, and the values of the earlier load
  // remain.
  EXPECT_TRUE(loaded.Load("Missing", sections)) << "a missing section keeps the values";
  EXPECT_THAT(Walk(loaded), ElementsAre("Memory|MemoryLoad|40|%"));
}

TEST(SysInfoCollection, BuildsOneChildForEachCategoryOfTheMask) {
  // Most categories get a collection named with LIST that holds the set itself. Drives, printers
  // and running apps are lists already and stand in the tree directly.
  EXPECT_THAT(ChildNames(QxMachineConfig(kSysInfoAll)),
              ElementsAre("Central Processor LIST", "Current User LIST", "Data Collection LIST",
                          "EnvironmentVariable LIST", "Logical Drives", "Memory LIST",
                          "Network LIST", "Operating System LIST", "Printer", "Running Apps"));
  const QxSysInfoCollection memory("Memory only", kSysInfoMemory);
  // This has to stop the test on failure, since the next line dereferences the first child.
  ASSERT_THAT(ChildNames(memory), ElementsAre("Memory LIST"));
  QxSysInfoCollection* list = memory.GetChildren().begin()->second->AsCollection();
  ASSERT_NE(list, nullptr);
  EXPECT_THAT(ChildNames(*list), ElementsAre("Memory"));
  EXPECT_THAT(
      ChildNames(QxSysInfoCollection("Drives and apps", kSysInfoDrive | kSysInfoRunningApp)),
      ElementsAre("Logical Drives", "Running Apps"));

  QxSysInfoCollection empty("Empty", 0);
  EXPECT_TRUE(empty.GetChildren().empty());
  empty.Collect();
  EXPECT_EQ(empty.FindFirst(kSysInfoAll), nullptr);
}

TEST(SysInfoCollection, FindsSetsOfATypeInNameOrderAndStartsOver) {
  const std::unique_ptr<QxSysInfoCollection> tree = MakeTree();
  // Before the tree is collected a search gives null and records an error, unlike a search that
  // merely finds nothing.
  EXPECT_EQ(tree->FindFirst(kSysInfoDrive), nullptr);
  EXPECT_THAT(TakeErrorCodes(), ElementsAre(kErrInvalidSearchObject));

  ASSERT_TRUE(tree->Collect());
  EXPECT_EQ(FoundName(tree->FindFirst(kSysInfoAll)), "C:\\");
  std::vector<std::string> found;
  // Continues after C:, where the search for any type stopped. It goes through D: and the lone
  // Zip, gives null once at the end, then starts over with C: and D:. The null is what tells a
  // caller to stop.
  for (int i = 0; i < 5; ++i) found.push_back(FoundName(tree->FindNext(kSysInfoDrive)));
  EXPECT_THAT(found, ElementsAre("D:\\", "Zip", "(none)", "C:\\", "D:\\"));
  EXPECT_EQ(FoundName(tree->FindFirst(kSysInfoMemory)), "Memory");
  EXPECT_EQ(FoundName(tree->FindNext(kSysInfoMemory)), "(none)");
  EXPECT_TRUE(TakeErrorCodes().empty());
}

TEST(SysInfoCollection, WalksTheValuesOfEveryChild) {
  const std::unique_ptr<QxSysInfoCollection> tree = MakeTree();
  QxSysValue value;
  EXPECT_FALSE(tree->GetNext(value));
  tree->Collect();
  EXPECT_TRUE(tree->GetFirst(value));
  // GetFirst on a collection gives true with an empty value, so a caller has to go on with GetNext
  // to reach the real ones. The drives hold no values and add nothing to the walk below.
  EXPECT_TRUE(value.key.IsEmpty()) << "a collection's first value is no value";
  const std::vector<std::string> expected = {"Memory|MemoryLoad|40|%", "Memory|memoryload2|1|"};
  EXPECT_EQ(Walk(*tree), expected);
  EXPECT_EQ(Walk(*tree), expected);
}

TEST(SysInfoCollection, RecordsAChildThatFailsAndCollectsTheOthers) {
  QxSysInfoCollection tree("Tree", 0);
  tree.AddChild(std::make_unique<FixedSet>("Broken", kSysInfoUser, QxKVList{}, true));
  tree.AddChild(std::make_unique<FixedSet>("Fine", kSysInfoUser, QxKVList{{"UserName", "ann"}}));
  // The name equals Fine apart from case. Adding it gives true, but the child that is already
  // there stays and the new one is not kept.
  EXPECT_TRUE(tree.AddChild(std::make_unique<FixedSet>("fine", kSysInfoOs)));
  EXPECT_FALSE(tree.AddChild(nullptr));
  // The failure of one child does not make the collection fail; it is seen only in the error list.
  EXPECT_TRUE(tree.Collect());
  // Reading the last error leaves it in the list, so its text can be checked before TakeErrorCodes
  // removes it.
  const std::optional<QxErr> error = QxGetLastError();
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code, kErrSampleObject);
  EXPECT_EQ(error->text, "Error sampling object [Broken]: [].\n");
  EXPECT_THAT(TakeErrorCodes(), ElementsAre(kErrSampleObject));
  EXPECT_THAT(Walk(tree), ElementsAre("Fine|UserName|ann|")) << "the first of one name stays";
}

TEST(SysInfoCollection, SavesItsChildrenAndLoadsThemBackByName) {
  const std::unique_ptr<QxSysInfoCollection> tree = MakeTree();
  QxKVListMap sections;
  EXPECT_FALSE(tree->Save("Tree", sections)) << "nothing to save before collecting";
  tree->Collect();
  // As with the whole configuration, the given name is not used and the section is called Tree.
  EXPECT_TRUE(tree->Save("Ignored", sections));
  ASSERT_TRUE(sections.contains("Tree"));
  // A collection's section holds the names of its children as keys with empty values. The values
  // themselves are in the section of the set that owns them, so Memory LIST leads to Memory and
  // that to MemoryLoad.
  EXPECT_EQ(sections["Tree"], (QxKVList{{"Drives", ""}, {"Memory LIST", ""}, {"Zip", ""}}));
  EXPECT_EQ(sections["Memory LIST"], (QxKVList{{"Memory", ""}}));
  EXPECT_EQ(sections.GetValue("Memory", "MemoryLoad"), "40");

  // A tree of the same build loads each child under its name.
  const std::unique_ptr<QxSysInfoCollection> loaded = MakeTree();
  // Loading takes the place of collecting: the walk and the search below work without a call to
  // Collect.
  EXPECT_TRUE(loaded->Load("Tree", sections));
  EXPECT_EQ(Walk(*loaded), Walk(*tree));
  EXPECT_EQ(FoundName(loaded->FindFirst(kSysInfoDrive)), "C:\\");

  // One without children makes them from the saved names.
  QxSysInfoCollection bare("Tree", 0);
  // The names in the section Tree are enough to create the missing children, while a tree that has
  // children fills those instead.
  EXPECT_TRUE(bare.Load("Tree", sections));
  EXPECT_THAT(ChildNames(bare), ElementsAre("Drives", "Memory LIST", "Zip"));
  EXPECT_TRUE(TakeErrorCodes().empty());
}

TEST(SysInfoCollection, LoadsACollectorSetOnlyWithEveryRequiredKey) {
  QxKVListMap sections;
  // OS Info is missing, and unlike a missing ProductType this makes the whole load fail. The error
  // names the key.
  sections["Operating System"] = QxKVList{{"WindowsVersion", "Windows NT 10.0, build 19045"},
                                          {"ProductName", "Pro"},
                                          {"OSMode", "32-bit"}};
  QxSysOSInfo os;
  EXPECT_FALSE(os.Load("Operating System", sections));
  const std::optional<QxErr> error = QxGetLastError();
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code, kErrReadObject);
  EXPECT_EQ(error->text,
            "Error reading data for object [Operating System}: missing value for [OS Info].\n");
  // Leaves the error list empty for the tests that follow.
  QxClearErrors();
  QxSysValue value;
  EXPECT_FALSE(os.GetNext(value)) << "a failed load leaves the set uncollected";
}

}  // namespace
