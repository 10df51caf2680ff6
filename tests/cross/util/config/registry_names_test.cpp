#include "cross/util/config/registry_names.h"

#include "tests/support/test.h"
#include "tests/support/test_context.h"
#include "tests/support/test_registry.h"

namespace {

TEST(RegistryNames, NameTheRootsBothWays) {
  EXPECT_EQ(QwHKeyToName(HKEY_LOCAL_MACHINE), "HKLM");
  EXPECT_EQ(QwHKeyToName(HKEY_CURRENT_USER), "HKCU");
  EXPECT_EQ(QwHKeyToName(HKEY_CURRENT_CONFIG), "HKCC");
  EXPECT_EQ(QwHKeyToName(HKEY_PERFORMANCE_DATA), "UNKN");
  EXPECT_EQ(QwNameToHKey("hkcr\\CLSID"), HKEY_CLASSES_ROOT);
  EXPECT_EQ(QwNameToHKey("HKU"), HKEY_USERS);
  EXPECT_EQ(QwNameToHKey("HKEY_LOCAL_MACHINE"), nullptr);

  // A loaded user hive takes the place of HKEY_CURRENT_USER.
  const HKEY hive = reinterpret_cast<HKEY>(0x1234);
  const TestContext context{{"HKCU", ZkcFormatUserRoot(hive)}};
  EXPECT_EQ(QwNameToHKey("HKCU\\Software"), hive);
  EXPECT_EQ(QwHKeyToName(hive), "HKCU");
  EXPECT_EQ(QwHKeyToName(HKEY_CURRENT_USER), "UNKN");
}

TEST(RegistryNames, SplitsAValuesPlace) {
  const std::pair<const char*, std::vector<QxStr>> cases[] = {
      {"HKLM", {"HKLM", "", ""}},
      {"HKLM-x", {"HKLM-x", "", ""}},
      {"HKLM\\Software\\Key-Value", {"HKLM", "Software\\Key", "Value"}},
      {"HKCU\\Key", {"HKCU", "Key", ""}},
      {"HKCU\\A-B\\Key-", {"HKCU", "A-B\\Key", ""}},
  };
  for (const auto& [spec, parts] : cases) {
    const RegistrySpec split = QwSplitRegistrySpec(spec);
    EXPECT_THAT((std::vector<QxStr>{split.root, split.path, split.value}),
                testing::ElementsAreArray(parts))
        << spec;
  }
}

TEST(RegistryNames, SetsARunOnceCommand) {
  const TestRegistry registry;
  const QxStr key = "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
  EXPECT_TRUE(QwSetRunOnce("job", "cmd /c x", /*machine=*/true));
  EXPECT_TRUE(QwSetRunOnce("job", "cmd /c y", false));
  EXPECT_EQ(GetRegString(HKEY_LOCAL_MACHINE, key, "job"), "cmd /c x");
  EXPECT_EQ(GetRegString(HKEY_CURRENT_USER, key, "job"), "cmd /c y");
}

}  // namespace
