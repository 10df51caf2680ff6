#include "cross/util/system/system_path_map.h"

#include "tests/support/test.h"

namespace {

constexpr char kSysnative[] = "C:\\Windows\\sysnative";
constexpr char kSystem32[] = "C:\\Windows\\system32";

TEST(SystemPathMap, RewritesOnlyWholeDirectoriesAtAPathsStart) {
  const struct {
    const char* text;
    PathText kind;
    std::optional<const char*> result;
  } cases[] = {
      {"  c:\\windows\\SYSNATIVE\\cmd.exe ", PathText::kSinglePath,
       "C:\\Windows\\system32\\cmd.exe"},
      {"C:\\Windows\\sysnative", PathText::kSinglePath, kSystem32},
      {"\"C:\\Windows\\sysnative\"", PathText::kSinglePath, "\"C:\\Windows\\system32\""},
      {"C:\\Windows\\sysnativeX\\cmd.exe", PathText::kSinglePath, std::nullopt},
      {"D:\\C:\\Windows\\sysnative", PathText::kSinglePath, std::nullopt},
      {"C:\\Windows\\sysnative\\wbem\\wmic.exe \"two words\" -x", PathText::kCommandLine,
       "C:\\Windows\\system32\\wbem\\wmic.exe \"two words\" -x"},
      {"\"C:\\Windows\\sysnative\\my tool.exe\" C:\\Windows\\sysnative\\a.txt",
       PathText::kCommandLine,
       "\"C:\\Windows\\system32\\my tool.exe\" C:\\Windows\\system32\\a.txt"},
      {"notepad.exe C:\\Windows\\sysnativeX", PathText::kCommandLine, std::nullopt},
  };
  for (const auto& c : cases) {
    const std::optional<QxStr> result =
        QwRewritePathInCommandLine(c.text, kSysnative, kSystem32, c.kind);
    if (c.result) {
      EXPECT_EQ(result, QxStr(*c.result)) << c.text;
    } else {
      EXPECT_EQ(result, std::nullopt) << c.text;
    }
  }
}

TEST(SystemPathMap, MakesNothingLongerThanItsLimit) {
  const QxStr long_tail(QxStr('a', kMaxMappedText - 20));
  EXPECT_FALSE(QwRewritePathInCommandLine(kSysnative + ("\\" + long_tail), kSysnative,
                                          QxStr('b', 40), PathText::kSinglePath));
  EXPECT_FALSE(QwRewritePathInCommandLine("", kSysnative, kSystem32, PathText::kSinglePath));
}

TEST(SystemPathMap, GoesOneWayOnlyWhereTheAliasIsAsExpected) {
  // This process runs under WOW64 on a system that has the alias.
  const SystemPaths& paths = QwGetSystemPaths();
  EXPECT_TRUE(QwEndsWithNoCase(paths.system32, "\\system32"));
  EXPECT_EQ(QwSystem32ToSysnative(paths.system32 + "\\cmd.exe", PathText::kSinglePath),
            paths.sysnative + "\\cmd.exe");
  EXPECT_EQ(QwSysnativeToSystem32(paths.sysnative + "\\cmd.exe", PathText::kSinglePath),
            std::nullopt);
}

}  // namespace
