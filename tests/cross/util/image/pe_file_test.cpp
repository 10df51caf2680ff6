#include "cross/util/image/pe_file.h"

#include "tests/support/test.h"
#include "tests/support/test_folder.h"

namespace {

using testing::ElementsAre;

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
  EXPECT_TRUE(IsPeFileByRule(opening, BuildPath("image_test.exe")));
  EXPECT_FALSE(IsPeFileByRule(opening, folder.Write("fake.dll", "MZ not really")));
  EXPECT_FALSE(IsPeFileByRule(opening, folder.Path("missing.dll")));
}

}  // namespace
