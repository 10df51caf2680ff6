/*
 * Collects the whole configuration of the machine the tests run on, then sends it through a save
 * and a load. The values differ from host to host, so the tests check names, keys and the absence
 * of errors, and compare the reloaded tree with the collected one line by line as Walk gives it.
 */
#include <string>

#include "collect/sysinfo/sys_info_collection.h"
#include "cross/util/diagnostics/error_list.h"
#include "tests/collect/sysinfo/sys_values.h"
#include "tests/support/test.h"

namespace {

TEST(MachineConfig, CollectsEveryCategoryOfThisMachine) {
  QxMachineConfig config;
  ASSERT_TRUE(config.Collect());
  EXPECT_TRUE(TakeErrorCodes().empty());
  EXPECT_EQ(config.GetName(), "MachineConfiguration");
  // A search for any type gives the first set in name order that holds values, not the collection
  // around it.
  QxSysInfo* first = config.FindFirst(kSysInfoAll);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetName(), "Central Processor");

  const struct {
    DWORD type_id;
    const char* name;  // of the first set of the type
    const char* key;   // that it holds
  } categories[] = {
      {kSysInfoOs, "Operating System", "WindowsVersion"},
      {kSysInfoMemory, "Memory", "TotalPhysicalMemory"},
      {kSysInfoUser, "Current User", "UserName"},
      {kSysInfoProcessor, "Central Processor", "ProcessorArchitecture"},
      {kSysInfoNetwork, "Network", "ComputerName"},
      {kSysInfoDataCollection, "Data Collection", "TimeOfCollection"},
      {kSysInfoEnvironment, "EnvironmentVariable", "PATH"},
      {kSysInfoDrive, "C:\\", "TotalCapacity"},
  };
  for (const auto& c : categories) {
    // Each search starts from the beginning, so the order of the table does not matter.
    QxSysInfo* set = config.FindFirst(c.type_id);
    ASSERT_NE(set, nullptr) << c.name;
    EXPECT_EQ(set->GetName(), c.name);
    EXPECT_TRUE(set->GetValues().GetValue(c.key)) << c.name << " " << c.key;
  }
  EXPECT_NE(config.FindFirst(kSysInfoRunningApp), nullptr);
  EXPECT_TRUE(config.FindFirst(kSysInfoProcessor)->GetValues().GetValue("ClockSpeed"));
}

TEST(MachineConfig, SavesAndLoadsTheWholeTree) {
  QxMachineConfig config;
  config.Collect();
  QxKVListMap sections;
  // The name passed in has no effect here: the tree is saved under its own name, which the load
  // below must use.
  ASSERT_TRUE(config.Save("Anything", sections));
  EXPECT_TRUE(sections.contains("MachineConfiguration"));

  QxMachineConfig loaded;
  ASSERT_TRUE(loaded.Load("MachineConfiguration", sections));
  EXPECT_TRUE(TakeErrorCodes().empty());
  // A loaded version counts as Windows NT only when its text says so, and this one is Windows 7,
  // so the product's type and suite are not published again.
  auto without_product = [](std::vector<std::string> lines) {
    std::erase_if(lines, [](const std::string& line) {
      return line.starts_with("Operating System|ProductType|") ||
             line.starts_with("Operating System|ProductSuite|");
    });
    return lines;
  };
  const std::vector<std::string> collected = Walk(config);
  const std::vector<std::string> reloaded = Walk(loaded);
  EXPECT_EQ(without_product(reloaded), without_product(collected));
  // Exactly the two filtered lines are missing, so the filter cannot hide the loss of anything
  // else.
  EXPECT_EQ(reloaded.size() + 2, collected.size());
}

}  // namespace
