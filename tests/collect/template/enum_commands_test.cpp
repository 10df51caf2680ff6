#include "collect/template/enum_commands.h"

#include "collect/template/registry_reading.h"
#include "tests/collect/template/template_run.h"
#include "tests/support/test_context.h"
#include "tests/support/test_registry.h"

namespace {

// The instances' key values and one property of each, in document order.
std::vector<std::pair<QxStr, QxStr>> KeysAnd(const QxIssueDocument& issue, const char* property) {
  std::vector<std::pair<QxStr, QxStr>> found;
  for (const auto& instance : issue.GetInstances()) {
    found.emplace_back(instance->keyValue, ValueOf(*instance, property));
  }
  return found;
}

// In the case-insensitive order in which an instance keeps them.
std::vector<QxStr> PropertyNames(const QxCimInstance& instance) {
  std::vector<QxStr> names;
  for (const auto& [name, property] : instance.properties) names.push_back(property->name);
  return names;
}

TEST(EnumCommands, CollectedSetsBecomeInstances) {
  TestContext context;
  TemplateRun run(MakeFactTree({
      {"C:\\",
       kSysInfoDrive,
       {{"TotalCapacity", "100000"},
        {"TotalFreeSpace", "40000"},
        {"FreeSpaceAvailableToUser", "30000"}}},
      {"Env1", kSysInfoEnvironment, {{"PATH", "C:\\a"}, {"", "nameless"}}},
      {"Env2", kSysInfoEnvironment, {{"PATH", "C:\\b"}}},
      {"Laser", kSysInfoPrinter, {{"type", "Local"}, {"Server", "\\\\print"}, {"Port", "LPT1"}}},
  }));
  ASSERT_TRUE(
      run.Run("<SCRIPT><LogicalDiskEnum CLASSNAME=\"Disk\" NAMESPACE=\"root/d\"/>"
              "<EnvEnum CLASSNAME=\"Env\"/><PrinterEnum CLASSNAME=\"Prn\"/></SCRIPT>"));
  const auto issue = run.Issue();
  ASSERT_TRUE(issue);
  ASSERT_EQ(issue->GetInstanceCount(), 4);
  const auto& instances = issue->GetInstances();

  EXPECT_EQ(instances[0]->className, "Disk");
  EXPECT_EQ(instances[0]->namespaces, std::vector<QxStr>{"root/d"});
  EXPECT_EQ(instances[0]->keyName, "DriveName");
  EXPECT_EQ(PropertyNames(*instances[0]),
            (std::vector<QxStr>{"DriveName", "TotalCapacity", "TotalFreeSpace"}));
  EXPECT_EQ(ValueOf(*instances[0], "TotalFreeSpace"), "30000");
  EXPECT_EQ(instances[0]->FindProperty("TotalCapacity")->type, "uint64");

  EXPECT_EQ(instances[1]->keyName, "EnvVar");
  EXPECT_EQ(KeysAnd(*issue, "Value")[1], (std::pair<QxStr, QxStr>{"PATH", "C:\\a"}));
  EXPECT_EQ(KeysAnd(*issue, "Value")[2], (std::pair<QxStr, QxStr>{"PATH", "C:\\b"}));

  EXPECT_EQ(instances[3]->keyName, "Printer");
  EXPECT_EQ(PropertyNames(*instances[3]), (std::vector<QxStr>{"Printer", "Server", "Type"}));
  EXPECT_EQ(ValueOf(*instances[3], "Type"), "Local");
}

TEST(EnumCommands, AnApplicationNameEndsInItsProcessId) {
  const struct {
    const char* name;
    std::optional<QxAppName> parts;
  } cases[] = {
      {"D:\\Windows\\explorer.exe (1234)", QxAppName{"D:\\Windows\\explorer.exe", "1234"}},
      {"D:\\Tools\\x.exe(77)", QxAppName{"D:\\Tools\\x.exe", "77"}},
      {"C:\\Program Files (x86)\\a.exe (5)", QxAppName{"C:\\Program Files (x86)\\a.exe", "5"}},
      {"C:\\Program Files (x86)\\a.exe", QxAppName{"C:\\Program Files (x86)\\a.exe", ""}},
      {"C:\\a.exe", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    const std::optional<QxAppName> parts = QxSplitAppName(c.name);
    ASSERT_EQ(parts.has_value(), c.parts.has_value()) << c.name;
    if (!parts) continue;
    EXPECT_EQ(parts->path, c.parts->path) << c.name;
    EXPECT_EQ(parts->pid, c.parts->pid) << c.name;
  }
  EXPECT_FALSE(QxSplitAppName(std::string(300, 'a') + " (1)"));
}

TEST(EnumCommands, AppEnumReadsEachProgramsVersion) {
  TestContext context;
  char program[MAX_PATH];
  GetModuleFileNameA(nullptr, program, MAX_PATH);
  TemplateRun run(MakeFactTree({
      {QxStr(program) + " (42)", kSysInfoRunningApp, {}},
      {"no id", kSysInfoRunningApp, {}},
  }));
  ASSERT_TRUE(run.Run("<SCRIPT><AppEnum CLASSNAME=\"App\"/></SCRIPT>"));
  const auto issue = run.Issue();
  ASSERT_TRUE(issue);
  ASSERT_EQ(issue->GetInstanceCount(), 1);
  const QxCimInstance& app = *issue->GetInstances()[0];
  EXPECT_EQ(app.keyValue, QxStr(program) + " (42)");
  EXPECT_EQ(PropertyNames(app),
            (std::vector<QxStr>{"Application", "AppPath", "PID", "ProductName", "ProductVersion"}));
  EXPECT_EQ(ValueOf(app, "AppPath"), program);
  EXPECT_EQ(ValueOf(app, "PID"), "42");
}

// Windows' own reader of the 64-bit file, with the commas that its product version holds.
QxStr ProductVersionWithWindows(const QxStr& path) {
  DWORD ignored;
  std::string data(GetFileVersionInfoSizeA(path.c_str(), &ignored), '\0');
  char* value = nullptr;
  UINT size = 0;
  if (data.empty() || !GetFileVersionInfoA(path.c_str(), 0, data.size(), data.data()) ||
      !VerQueryValueA(data.data(), "\\StringFileInfo\\040904b0\\ProductVersion",
                      reinterpret_cast<void**>(&value), &size)) {
    return {};
  }
  return value;
}

TEST(EnumCommands, AppEnumReadsTheSystemsOwnFileWithDotsInItsVersion) {
  TestContext context;
  char windows[MAX_PATH];
  GetWindowsDirectoryA(windows, MAX_PATH);
  const QxStr system_file = QxStr(windows) + "\\system32\\riched20.dll";
  TemplateRun run(MakeFactTree({{system_file + " (7)", kSysInfoRunningApp, {}}}));
  ASSERT_TRUE(run.Run("<SCRIPT><AppEnum CLASSNAME=\"App\"/></SCRIPT>"));
  const auto issue = run.Issue();
  ASSERT_TRUE(issue);
  ASSERT_EQ(issue->GetInstanceCount(), 1);
  const QxCimInstance& app = *issue->GetInstances()[0];
  // From this 32-bit process, the 64-bit system folder is "sysnative".
  const QxStr native_file = QxStr(windows) + "\\sysnative\\riched20.dll";
  EXPECT_TRUE(EqualsNoCase(ValueOf(app, "AppPath"), native_file))
      << ValueOf(app, "AppPath").c_str();
  QxStr version = ProductVersionWithWindows(native_file);
  ASSERT_NE(version.Find(','), kNotFound) << version.c_str();
  version.Replace(',', '.');
  EXPECT_EQ(ValueOf(app, "ProductVersion"), version);
}

class RegistryEnumCommands : public testing::Test {
 protected:
  bool Run(const std::string& path, const std::string& commands) {
    return run_.Run("<SCRIPT>" + path + commands + "</SCRIPT>");
  }

  TestContext context_;
  TestRegistry registry_;
  TemplateRun run_;
};

TEST_F(RegistryEnumCommands, ValuesAndSubkeysBecomeInstances) {
  // Enumerated first, and longer than a name usually is: it hides none of the others.
  const QxStr long_name(std::string(300, 'L'));
  SetRegString(HKEY_LOCAL_MACHINE, "SOFTWARE\\E", long_name, "long");
  SetRegString(HKEY_LOCAL_MACHINE, "SOFTWARE\\E", "Name", "<tag> & text");
  SetRegDword(HKEY_LOCAL_MACHINE, "SOFTWARE\\E", "Count", 3);
  SetRegString(HKEY_LOCAL_MACHINE, "SOFTWARE\\E\\Sub1", "", "");
  SetRegString(HKEY_LOCAL_MACHINE, "SOFTWARE\\E\\Sub2", "", "");
  // Both commands read the one text of their "SCRIPT".
  ASSERT_TRUE(Run("HKEY_LOCAL_MACHINE|SOFTWARE\\E",
                  "<RegEnumValue CLASSNAME=\"V\"/><RegEnumKey CLASSNAME=\"K\"/>"
                  "<RegEnumFixedValues CLASSNAME=\"F\"/>"));
  const auto issue = run_.Issue();
  ASSERT_TRUE(issue);
  ASSERT_EQ(issue->GetInstanceCount(), 6);
  const auto& instances = issue->GetInstances();

  std::map<QxStr, QxStr, iTCHAR_less> values;
  for (int index = 0; index < 3; ++index) {
    EXPECT_EQ(instances[index]->keyName, "ValueName");
    EXPECT_EQ(ValueOf(*instances[index], "KeyName"), "SOFTWARE\\E");
    values[ValueOf(*instances[index], "ValueName")] = ValueOf(*instances[index], "ValueValue");
  }
  EXPECT_EQ(values["Name"], "<tag> & text");
  EXPECT_EQ(values["Count"], "3");
  EXPECT_EQ(values[long_name], "long");

  EXPECT_EQ(instances[3]->keyName, "SubKeyName");
  EXPECT_EQ(ValueOf(*instances[3], "SubKeyName"), "Sub1");
  EXPECT_EQ(ValueOf(*instances[4], "SubKeyName"), "Sub2");
  EXPECT_EQ(ValueOf(*instances[4], "KeyName"), "SOFTWARE\\E");

  const QxCimInstance& fixed = *instances[5];
  EXPECT_EQ(fixed.keyName, "KeyName");
  EXPECT_EQ(ValueOf(fixed, "KeyName"), "SOFTWARE\\E");
  EXPECT_EQ(ValueOf(fixed, "Name"), "<tag> & text");
  EXPECT_EQ(fixed.FindProperty("Count")->type, "uint64");
  EXPECT_EQ(ValueOf(fixed, long_name.c_str()), "long");
  EXPECT_EQ(fixed.properties.size(), 4u);
}

TEST_F(RegistryEnumCommands, AKeyThatCannotBeReadCarriesItsError) {
  SetRegString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Empty\\Sub", "", "");
  ASSERT_TRUE(
      run_.Run("<SCRIPT>HKEY_LOCAL_MACHINE|SOFTWARE\\Nothing<RegEnumKey CLASSNAME=\"K\"/>"
               "<RegEnumValue CLASSNAME=\"V\"/></SCRIPT>"
               "<SCRIPT>HKEY_LOCAL_MACHINE|SOFTWARE\\Empty"
               "<RegEnumFixedValues CLASSNAME=\"F\"/></SCRIPT>"
               "<SCRIPT><RegEnumKey CLASSNAME=\"NoPath\"/></SCRIPT>"));
  const auto issue = run_.Issue();
  ASSERT_TRUE(issue);
  ASSERT_EQ(issue->GetInstanceCount(), 3);
  for (int index = 0; index < 2; ++index) {
    const QxCimProperty& key = *issue->GetInstances()[index]->FindProperty("KeyName");
    EXPECT_EQ(key.value, "SOFTWARE\\Nothing");
    EXPECT_EQ(key.valueAttributes.at("ErrorNo"), "2");
    EXPECT_EQ(key.valueAttributes.at("ErrorMessage"), QxFormatSystemError(2));
  }
  const QxCimInstance& empty = *issue->GetInstances()[2];
  ASSERT_EQ(empty.properties.size(), 1u);
  const QxCimProperty& name = *empty.FindProperty("ValueName");
  EXPECT_EQ(name.value, "");
  EXPECT_EQ(name.valueAttributes.at("ErrorNo"), "259");
}

TEST_F(RegistryEnumCommands, RegWildcardAddsAnInstanceForEachMatch) {
  SetRegString(HKEY_LOCAL_MACHINE, "SOFTWARE\\W\\App1", "Version", "1.0");
  SetRegString(HKEY_LOCAL_MACHINE, "SOFTWARE\\W\\App2", "Version", "2.0 <beta>");
  const std::string instance =
      "<VALUE.OBJECTWITHPATH><INSTANCEPATH><NAMESPACEPATH><HOST>%HOST%</HOST>"
      "<LOCALNAMESPACEPATH><NAMESPACE NAME=\"root\"/></LOCALNAMESPACEPATH></NAMESPACEPATH>"
      "<INSTANCENAME CLASSNAME=\"App\"><KEYBINDING NAME=\"Name\"><KEYVALUE>%1%</KEYVALUE>"
      "</KEYBINDING></INSTANCENAME></INSTANCEPATH><INSTANCE CLASSNAME=\"App\">"
      "<PROPERTY NAME=\"Version\" TYPE=\"string\"><VALUE>%REGDATA%</VALUE></PROPERTY>"
      "<PROPERTY NAME=\"Label\" TYPE=\"string\"><VALUE>%LABEL% \xc3\xa9 &amp; co</VALUE>"
      "</PROPERTY></INSTANCE></VALUE.OBJECTWITHPATH>";
  ASSERT_TRUE(
      run_.Run("<SCRIPT><RegWildcard PATTERN=\"HKLM\\SOFTWARE\\W\\*-Version\" "
               "LABEL=\"list &amp; more\">" +
               instance +
               "</RegWildcard><RegWildcard PATTERN=\"HKLM\\SOFTWARE\\W\\*-Version\">"
               "<broken>%REGDATA%</broken></RegWildcard></SCRIPT>"));
  const auto issue = run_.Issue();
  ASSERT_TRUE(issue);
  ASSERT_EQ(issue->GetInstanceCount(), 2);
  EXPECT_EQ(KeysAnd(*issue, "Version"),
            (std::vector<std::pair<QxStr, QxStr>>{{"App1", "1.0"}, {"App2", "2.0 <beta>"}}));
  // The instance template keeps its own characters, and an attribute's, around the matches.
  EXPECT_EQ(KeysAnd(*issue, "Label"),
            (std::vector<std::pair<QxStr, QxStr>>{{"App1", "list & more \xe9 & co"},
                                                  {"App2", "list & more \xe9 & co"}}));
  EXPECT_EQ(issue->GetInstances()[0]->host, "host");
}

TEST_F(RegistryEnumCommands, RegWildcardReportsAnInstanceGivenAloneUnderItsClass) {
  SetRegString(HKEY_LOCAL_MACHINE, "SOFTWARE\\W\\App1", "Version", "1.0");
  ASSERT_TRUE(
      run_.Run("<SCRIPT><RegWildcard PATTERN=\"HKLM\\SOFTWARE\\W\\*-Version\">"
               "<INSTANCE CLASSNAME=\"App\"><PROPERTY NAME=\"Version\" TYPE=\"string\">"
               "<VALUE>%REGDATA%</VALUE></PROPERTY></INSTANCE></RegWildcard>"
               "<RegWildcard PATTERN=\"HKLM\\SOFTWARE\\W\\*-Version\" NAMESPACE=\"root/w\">"
               "<INSTANCE CLASSNAME=\"InW\"><PROPERTY NAME=\"Version\" TYPE=\"string\">"
               "<VALUE>%REGDATA%</VALUE></PROPERTY></INSTANCE></RegWildcard></SCRIPT>"));
  const auto issue = run_.Issue();
  ASSERT_TRUE(issue);
  EXPECT_EQ(KeysAnd(*issue, "Version"),
            (std::vector<std::pair<QxStr, QxStr>>{{"", "1.0"}, {"", "1.0"}}));
  EXPECT_EQ(QxListInstances(*issue, ""), "App,InW");
  // In the command's namespace, else in the root one.
  EXPECT_EQ(issue->GetInstances()[0]->namespaces, std::vector<QxStr>{"root"});
  EXPECT_EQ(issue->GetInstances()[1]->namespaces, std::vector<QxStr>{"root/w"});
}

}  // namespace
