#include "cross/util/system/system_path_map.h"

#include "cross/util/base/win32.h"

#include <shellapi.h>

#include "cross/util/base/dynamic_library.h"
#include "cross/util/text/command_line.h"
#include "cross/util/text/converted_text.h"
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

// The arguments as Windows' own reader takes them in.
std::vector<QxStr> WindowsArguments(const QxStr& line) {
  const DynamicLibrary shell = DynamicLibrary::LoadSystem("shell32.dll");
  const auto split = shell.Find<decltype(CommandLineToArgvW)>("CommandLineToArgvW");
  int count = 0;
  wchar_t** arguments =
      split ? split(QwConvertedText::WideFromAnsi(line).c_str(), &count) : nullptr;
  if (!arguments) return {};
  std::vector<QxStr> result;
  for (int i = 0; i < count; ++i) result.push_back(QwConvertedText::AnsiFromWide(arguments[i]));
  LocalFree(arguments);
  return result;
}

TEST(SystemPathMap, ACommandLineKeepsEachArgumentAsItWasRead) {
  const struct {
    const char* line;
    std::vector<QxStr> arguments;
  } cases[] = {
      // A quoted argument that ends in a backslash, before another.
      {R"(x.exe "C:\Windows\sysnative\my dir\\" next)",
       {"x.exe", R"(C:\Windows\system32\my dir\)", "next"}},
      {R"(C:\Windows\sysnative\cmd.exe /c echo \"hi\" "" "a\"b c" )"
       "\"tab\tin\"",
       {R"(C:\Windows\system32\cmd.exe)", "/c", "echo", R"("hi")", "", R"(a"b c)", "tab\tin"}},
      {R"("C:\Windows\sysnative\my tool.exe" a\\b "x \\\"y" C:\Windows\sysnative)",
       {R"(C:\Windows\system32\my tool.exe)", R"(a\\b)", R"(x \"y)", R"(C:\Windows\system32)"}},
  };
  for (const auto& c : cases) {
    const std::optional<QxStr> rewritten =
        QwRewritePathInCommandLine(c.line, kSysnative, kSystem32, PathText::kCommandLine);
    ASSERT_TRUE(rewritten) << c.line;
    EXPECT_EQ(QwSplitCommandLine(*rewritten).arguments, c.arguments) << rewritten->c_str();
    EXPECT_EQ(WindowsArguments(*rewritten), c.arguments) << rewritten->c_str();
  }

  // What the splitter can't hold whole stays as it is.
  QxStr many = "x.exe";
  for (std::size_t i = 0; i < kMaxCommandLineArguments; ++i) many += " C:\\Windows\\sysnative";
  EXPECT_EQ(QwRewritePathInCommandLine(many, kSysnative, kSystem32, PathText::kCommandLine),
            std::nullopt);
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
