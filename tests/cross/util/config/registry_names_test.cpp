#include "cross/util/files/guid_string.h"
#include "cross/util/files/pe_file.h"
#include "cross/util/files/registry_names.h"
#include "tests/support/test.h"
#include "tests/support/test_context.h"
#include "tests/support/test_folder.h"
#include "tests/support/test_registry.h"

namespace {

using testing::ElementsAre;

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

TEST(GuidString, IsNewLowerCaseText) {
  const QxStr bare = QwNewGuidString(false);
  EXPECT_EQ(bare.GetLength(), 36u);
  EXPECT_EQ(QxStr(bare).MakeLower(), bare);
  EXPECT_TRUE(bare.Match(QxStr('?', 8) + "-" + QxStr('?', 4) + "-" + QxStr('?', 4) + "-" +
                         QxStr('?', 4) + "-" + QxStr('?', 12)));
  const QxStr braced = QwNewGuidString(true);
  EXPECT_TRUE(braced.Match("{*}"));
  EXPECT_NE(braced.Slice(1, 37), bare);
}

TEST(PeFile, JudgesByTheBuiltInExtensions) {
  const PeFileRule built_in;
  for (const char* path : {"C:\\a\\b.dll", "x.Exe", "C:\\w\\s.scr", "k.COM"}) {
    EXPECT_TRUE(IsPeFileByRule(built_in, path)) << path;
  }
  for (const char* path : {"C:\\a.dll\\readme", "b.txt", "dll", "C:\\a\\b.dllx"}) {
    EXPECT_FALSE(IsPeFileByRule(built_in, path)) << path;
  }
}

TEST(PeFile, JudgesByTheConfiguredExtensions) {
  PeFileRule configured;
  configured.extensions = ParsePeExtensionList(".EXE|.DLL\r\n.sys||");
  EXPECT_THAT(*configured.extensions, ElementsAre(".DLL", ".EXE", ".sys"));
  EXPECT_TRUE(IsPeFileByRule(configured, "C:\\a\\b.dll"));
  EXPECT_TRUE(IsPeFileByRule(configured, "b.Sys"));
  EXPECT_FALSE(IsPeFileByRule(configured, "b.ocx"));
  EXPECT_FALSE(IsPeFileByRule(configured, "C:\\exe"));
}

TEST(PeFile, OpensTheFileWhenTheMachineSaysSo) {
  const TestFolder folder;
  PeFileRule opening;
  opening.open_image = true;
  EXPECT_TRUE(IsPeFileByRule(opening, BuildPath("files_test.exe")));
  EXPECT_FALSE(IsPeFileByRule(opening, folder.Write("fake.dll", "MZ not really")));
  EXPECT_FALSE(IsPeFileByRule(opening, folder.Path("missing.dll")));
}

}  // namespace
