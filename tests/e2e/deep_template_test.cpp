// Templates whose size or depth is the server's choice, made into reports through the registered
// DLL.
#include <string>

#include "cross/util/base/handle.h"
#include "cross/util/config/reg_key.h"
#include "tests/e2e/registered_dll.h"
#include "tests/support/test.h"
#include "tests/support/test_folder.h"
#include "tests/support/test_registry.h"
#include "tests/support/unix_command.h"

namespace {

// The element `name` nested `levels` deep, with `inside` at the bottom.
std::string Nested(const std::string& name, int levels, const std::string& inside) {
  std::string text;
  for (int level = 0; level < levels; ++level) text += "<" + name + ">";
  text += inside;
  for (int level = 0; level < levels; ++level) text += "</" + name + ">";
  return text;
}

std::string LiteralInstance(const std::string& value) {
  return "<VALUE.OBJECTWITHPATH><INSTANCEPATH><NAMESPACEPATH><HOST>h</HOST>"
         "<LOCALNAMESPACEPATH><NAMESPACE NAME=\"root\"/></LOCALNAMESPACEPATH></NAMESPACEPATH>"
         "<INSTANCENAME CLASSNAME=\"Kl_Deep\"><KEYBINDING NAME=\"Name\"><KEYVALUE>k</KEYVALUE>"
         "</KEYBINDING></INSTANCENAME></INSTANCEPATH><INSTANCE CLASSNAME=\"Kl_Deep\">"
         "<PROPERTY NAME=\"P\" TYPE=\"string\"><VALUE>" +
         value + "</VALUE></PROPERTY></INSTANCE></VALUE.OBJECTWITHPATH>";
}

// The script's output: the new report's id, then "ok" once the control is gone.
ChildResult MakeIssue(const TestFolder& folder, const std::string& body) {
  folder.Write("t.xml", "<?xml version=\"1.0\"?><UPLOADINFO>" + body + "</UPLOADINFO>");
  CreateDirectoryA(folder.Path("issues").c_str(), nullptr);
  return RunScript(
      "tests\\e2e\\scripts\\make_issue.vbs",
      QxStr::Format("\"%s\" \"%s\"", folder.Path("t.xml").c_str(), folder.Path("issues").c_str()));
}

TEST(DeepTemplate, ALiteralInstanceNestedAHundredThousandLevelsMakesItsReport) {
  const RegisteredDll dll;
  const TestFolder folder;
  const ChildResult run = MakeIssue(folder, LiteralInstance("v" + Nested("a", 100'000, "")));
  EXPECT_EQ(run.exit_code, 0u) << run.output;
  EXPECT_THAT(run.output, testing::EndsWith("ok\r\n"));
}

// Each match of a registry pattern is a copy of the command's child, which the server may nest
// deep.
TEST(DeepTemplate, ARegistryPatternWithAChildNestedAThousandLevelsMakesItsReport) {
  constexpr char kKey[] = "Software\\Vantrell Deep Template";
  constexpr int kMatches = 380;
  for (int value = 0; value < kMatches; ++value) {
    SetRegString(HKEY_CURRENT_USER, kKey, QxStr::Format("V%03d", value), "data");
  }
  const RegisteredDll dll;
  const TestFolder folder;
  const ChildResult run =
      MakeIssue(folder, "<SCRIPT><RegWildcard PATTERN=\"HKCU\\" + std::string(kKey) + "-V*\">" +
                            LiteralInstance("%REGDATA%" + Nested("a", 1'000, "")) +
                            "</RegWildcard></SCRIPT>");
  DeleteRegTree(HKEY_CURRENT_USER, kKey);
  ASSERT_EQ(run.exit_code, 0u) << run.output;
  const std::string id = run.output.substr(0, run.output.find('\r'));
  ASSERT_EQ(RunUnixCommand(folder.Path(), "cabextract -q -d out issues/" + id + ".cab"), 0);
  const std::string checker = UnixPath(SourcePath("tests\\e2e\\scripts\\check_report.py"));
  EXPECT_EQ(RunUnixCommand(folder.Path(), "python3 '" + checker + "' out/" + id +
                                              ".xml '#Kl_Deep=" + std::to_string(kMatches) +
                                              "' Kl_Deep/k/P=data"),
            0);
}

// The file holds far more than the one section that is asked for.
TEST(DeepTemplate, AValueOfALargeKeyValueFileIsReadWithoutTheRestOfTheFile) {
  const RegisteredDll dll;
  const TestFolder folder;
  const QxStr ini = folder.Write("big.ini", "[Display]\r\nTheme=Dark\r\n[Log]\r\n");
  {
    // 1 GiB, more than a 32-bit process can hold twice, and no room on a disk that keeps files
    // sparse.
    const UniqueHandle file(CreateFileA(ini.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(file);
    LARGE_INTEGER size{};
    size.QuadPart = 1024LL * 1024 * 1024;
    ASSERT_TRUE(SetFilePointerEx(file.Get(), size, nullptr, FILE_BEGIN));
    ASSERT_TRUE(SetEndOfFile(file.Get()));
  }
  const ChildResult run =
      MakeIssue(folder,
                "<SCRIPT><CLASS CLASSNAME=\"Kl_Ini\"><PROPERTY PROPNAME=\"Theme\">"
                "IniQueryValue|" +
                    std::string(ini) + "|Display|Theme</PROPERTY></CLASS></SCRIPT>");
  ASSERT_EQ(run.exit_code, 0u) << run.output;
  const std::string id = run.output.substr(0, run.output.find('\r'));
  ASSERT_EQ(RunUnixCommand(folder.Path(), "cabextract -q -d out issues/" + id + ".cab"), 0);
  const std::string checker = UnixPath(SourcePath("tests\\e2e\\scripts\\check_report.py"));
  EXPECT_EQ(RunUnixCommand(folder.Path(),
                           "python3 '" + checker + "' out/" + id + ".xml Kl_Ini/Kl_Ini/Theme=Dark"),
            0);
}

}  // namespace
