#include "collect/sysinfo/agent_version.h"

#include "collect/sysinfo/device_checks.h"
#include "tests/support/test.h"
#include "tests/support/test_context.h"
#include "tests/support/test_folder.h"
#include "tests/support/test_registry.h"

namespace {

constexpr char kAgentClass[] = "{6B0A7E32-0C1D-4E58-9F3B-2D7C1A5E8F40}";

QxStr SystemFile(const char* name) {
  char folder[MAX_PATH];
  GetSystemDirectoryA(folder, MAX_PATH);
  return QxStr::Format("%s\\%s", folder, name);
}

void RegisterAgent(const QxStr& command_line) {
  SetRegString(HKEY_CLASSES_ROOT, "ZkcAgent.Register\\CLSID", "", kAgentClass);
  SetRegString(HKEY_CLASSES_ROOT, QxStr::Format("CLSID\\%s\\LocalServer32", kAgentClass), "",
               command_line);
}

TEST(AgentVersion, FindsTheServerInItsCommandLine) {
  const struct {
    const char* command_line;
    const char* path;
  } cases[] = {
      {"C:\\agent\\qxcmd.exe /Embedding", "C:\\agent\\qxcmd.exe"},
      {"\"C:\\Program Files\\agent\\qxcmd.exe\" /Embedding", "C:\\Program Files\\agent\\qxcmd.exe"},
      {"\"C:\\agent\\QXCMD.EXE\"", "C:\\agent\\QXCMD.EXE"},
      {"C:\\agent\\other.exe", "C:\\agent\\other.exe"},
  };
  for (const auto& test : cases) EXPECT_EQ(AgentServerPath(test.command_line), test.path);
}

TEST(AgentVersion, ReadsTheRegisteredServersVersion) {
  const TestRegistry registry;
  const TestFolder folder;
  EXPECT_EQ(QxGetAgentVersion(), "0.0.0.0");

  // Any program with a version resource stands in for the agent's.
  const QxStr server =
      folder.Write("agent dir\\qxcmd.exe", ReadFileBytes(SystemFile("regsvr32.exe")));
  RegisterAgent(QxStr::Format("\"%s\" /Embedding", server.c_str()));
  const QxStr version = QxGetAgentVersion();
  EXPECT_NE(version, "0.0.0.0");
  EXPECT_THAT(version.c_str(), testing::MatchesRegex("\\d+\\.\\d+\\.\\d+\\.\\d+"));

  RegisterAgent(folder.Path("missing\\qxcmd.exe -Embedding"));
  EXPECT_EQ(QxGetAgentVersion(), "0.0.0.0");
}

TEST(AgentVersion, ReadsTheCommandToolInTheBinDirectory) {
  const TestContext context{{"ProviderId", "acme"}};
  const TestRegistry registry;
  const TestFolder folder;
  // Without "DirBin", a program of that name in the working folder isn't the agent's.
  folder.Write("vntlcmd.exe", ReadFileBytes(SystemFile("regsvr32.exe")));
  char current[MAX_PATH];
  GetCurrentDirectoryA(MAX_PATH, current);
  ASSERT_TRUE(SetCurrentDirectoryA(folder.Path().c_str()));
  EXPECT_EQ(QxGetAgentCommandVersion(), "0.0.0.0");
  SetCurrentDirectoryA(current);
  SetRegString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Vantrell\\ProviderList\\acme\\InstallPaths",
               "ProgramRoot", folder.Path());
  EXPECT_EQ(QxGetAgentCommandVersion(), "0.0.0.0");
  folder.Write("bin\\vntlcmd.exe", ReadFileBytes(SystemFile("regsvr32.exe")));
  EXPECT_NE(QxGetAgentCommandVersion(), "0.0.0.0");
}

TEST(DeviceChecks, CountsRootHubsThatNameAMaker) {
  const TestRegistry registry;
  const QxStr hubs = "SYSTEM\\CurrentControlSet\\Enum\\USB\\ROOT_HUB";
  EXPECT_FALSE(QxHasUsbRootHub());
  SetRegString(HKEY_LOCAL_MACHINE, hubs + "\\4&1", "Driver", "usbhub");
  EXPECT_FALSE(QxHasUsbRootHub());
  SetRegString(HKEY_LOCAL_MACHINE, hubs + "\\4&2", "Mfg", "Standard USB Host Controller");
  EXPECT_TRUE(QxHasUsbRootHub());
}

}  // namespace
