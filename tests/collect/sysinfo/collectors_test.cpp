#include <winsock2.h>

#include "collect/sysinfo/data_coll_info.h"
#include "collect/sysinfo/env_variable.h"
#include "collect/sysinfo/memory_info.h"
#include "collect/sysinfo/network_info.h"
#include "collect/sysinfo/processor_info.h"
#include "collect/sysinfo/user_info.h"
#include "cross/util/diagnostics/error_list.h"
#include "tests/support/test.h"
#include "tests/support/test_registry.h"

namespace {

using namespace std::literals;
using testing::ElementsAre;

constexpr char kProcessorKey[] = "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0";
constexpr char kMemoryKey[] =
    "System\\CurrentControlSet\\Control\\Session Manager\\Memory Management";

std::vector<std::string> Keys(const QxKVList& values) {
  std::vector<std::string> keys;
  for (const auto& entry : values) keys.emplace_back(entry.first);
  return keys;
}

TEST(ProcessorInfo, NamesArchitecturesAndTypes) {
  const struct {
    WORD architecture;
    const char* name;
  } architectures[] = {{0, "INTEL"}, {6, "INTEL ITANIUM"}, {9, "AMD"},     {1, "MIPS"},
                       {2, "ALPHA"}, {3, "PPC"},           {5, "UNKNOWN"}, {12, "UNKNOWN"}};
  for (const auto& c : architectures) {
    EXPECT_EQ(QxDescribeArchitecture(c.architecture), c.name) << c.architecture;
  }
  const struct {
    DWORD type;
    const char* vendor;
    const char* name;
  } types[] = {
      {386, "GenuineIntel", "PROCESSOR_INTEL_386"},
      {486, "", "PROCESSOR_INTEL_486"},
      {586, "GenuineIntel", "PROCESSOR_INTEL_PENTIUM"},
      {2200, "", "PROCESSOR_INTEL_IA64"},
      {8664, "", "PROCESSOR_AMD_X8664"},
      {4000, "", "PROCESSOR_MIPS_R4000"},
      {21064, "", "PROCESSOR_ALPHA_21064"},
      {686, "GenuineIntel", ""},
      {586, "AuthenticAMD", "PROCESSOR_AMD"},
      {686, "AMDisbetter!", "PROCESSOR_AMD"},
      {586, "authenticamd", "PROCESSOR_INTEL_PENTIUM"},
  };
  for (const auto& c : types) {
    EXPECT_EQ(QxDescribeProcessorType(c.type, c.vendor), c.name) << c.type << " " << c.vendor;
  }
}

TEST(ProcessorInfo, TakesTheClockFromTheRegistryPlusOne) {
  const TestRegistry registry;
  SetRegString(HKEY_LOCAL_MACHINE, kProcessorKey, "Identifier", "x86 Family 6 Model 158");
  SetRegString(HKEY_LOCAL_MACHINE, kProcessorKey, "VendorIdentifier", "AuthenticAMD");
  SetRegDword(HKEY_LOCAL_MACHINE, kProcessorKey, "~MHz", 2992);
  QxSysProcessorInfo processor;
  ASSERT_TRUE(processor.Collect());
  const QxKVList& values = processor.GetValues();
  EXPECT_EQ(values.GetValue("ClockSpeed"), "2993");
  EXPECT_EQ(values.GetValue("ProcessorIdentifier"), "x86 Family 6 Model 158");
  EXPECT_EQ(values.GetValue("ProcessorType"), "PROCESSOR_AMD");
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  EXPECT_EQ(values.GetValue("NumberOfProcessors"), std::to_string(info.dwNumberOfProcessors));
  EXPECT_EQ(values.GetValue("ProcessorArchitecture"), "INTEL");
}

TEST(ProcessorInfo, LeavesOutAClockItCanNotRead) {
  const TestRegistry registry;
  QxSysProcessorInfo processor;
  ASSERT_TRUE(processor.Collect());
  EXPECT_THAT(Keys(processor.GetValues()),
              ElementsAre("NumberOfProcessors", "ProcessorActiveMask", "ProcessorArchitecture",
                          "ProcessorIdentifier", "ProcessorLevel", "ProcessorRevision",
                          "ProcessorType", "VendorIdentifier"));
  EXPECT_EQ(processor.GetValues().GetValue("VendorIdentifier"), "");

  QxKVListMap sections{{"CPU", processor.GetValues()}};
  sections["CPU"].SetValue("ClockSpeed", "1200");
  QxSysProcessorInfo loaded;
  ASSERT_TRUE(loaded.Load("CPU", sections));
  EXPECT_EQ(loaded.GetFields().clock_mhz, 1200u);
  sections["CPU"].erase("ProcessorType");
  EXPECT_FALSE(QxSysProcessorInfo().Load("CPU", sections));
  EXPECT_THAT(TakeErrorCodes(), ElementsAre(kErrReadObject));
}

TEST(MemoryInfo, AddsUpThePageFiles) {
  QxMemoryFields fields;
  QxAddPagingFiles("C:\\pagefile.sys 1024 2048\0D:\\pagefile.sys 512 512\0\0E:\\after.sys 1 1\0"sv,
                   fields);
  EXPECT_EQ(fields.page_file_location, "C:\\pagefile.sys;D:\\pagefile.sys");
  EXPECT_EQ(fields.page_file_initial_mb, 1536u);
  EXPECT_EQ(fields.page_file_max_mb, 2560u);

  QxMemoryFields bare;
  QxAddPagingFiles("?:\\pagefile.sys\0"sv, bare);
  EXPECT_EQ(bare.page_file_location, "?:\\pagefile.sys");
  EXPECT_EQ(bare.page_file_initial_mb, 0u);
}

TEST(MemoryInfo, PublishesPageFilesOnlyWithALocation) {
  EXPECT_EQ(QxMemoryLoad(0, 0), 0u);
  EXPECT_EQ(QxMemoryLoad(4096, 1024), 75u);
  EXPECT_EQ(QxMemoryLoad(3, 1), 66u);
  EXPECT_EQ(QxMemoryLoad(3619, 23350), 0u) << "more available than installed is no load";

  QxMemoryFields fields{2048, 512, 75, 0, 0, 1000, 3000, {}};
  EXPECT_THAT(Keys(QxPublishMemoryValues(fields, false)),
              ElementsAre("AvailablePhysicalMemory", "MemoryLoad", "TotalPhysicalMemory"));
  fields.page_file_location = "C:\\pagefile.sys";
  fields.page_file_max_mb = 4096;
  const QxKVList values = QxPublishMemoryValues(fields, false);
  EXPECT_EQ(values.size(), 8u);
  EXPECT_EQ(values.GetValue("PageFileMaxSize"), "4096");
  EXPECT_EQ(values.GetValue("TotalVirtual"), "3000");
  EXPECT_EQ(values.GetValue("AvailableVirtual"), "1000");
  // Windows 98 reports its whole page file as the maximum.
  EXPECT_EQ(QxPublishMemoryValues(fields, true).GetValue("PageFileMaxSize"), "3000");
}

TEST(MemoryInfo, CollectsMemoryAndTheRegisteredPageFiles) {
  const TestRegistry registry;
  SetRegData(HKEY_LOCAL_MACHINE, kMemoryKey, "PagingFiles", REG_MULTI_SZ,
             "C:\\pagefile.sys 1024 2048\0D:\\pagefile.sys 512 512\0\0"sv);
  QxSysMemoryInfo memory;
  ASSERT_TRUE(memory.Collect());
  ASSERT_TRUE(memory.Collect()) << "a second collection replaces the first";
  const QxMemoryFields& fields = memory.GetFields();
  MEMORYSTATUSEX status = {};
  status.dwLength = sizeof status;
  ASSERT_TRUE(GlobalMemoryStatusEx(&status));
  EXPECT_EQ(fields.total_physical_mb, status.ullTotalPhys >> 20);
  EXPECT_EQ(fields.page_file_location, "C:\\pagefile.sys;D:\\pagefile.sys");
  EXPECT_EQ(memory.GetValues().GetValue("PageFileInitialSize"), "1536");
  EXPECT_EQ(memory.GetValues().GetValue("PageFileMaxSize"), "2560");
  EXPECT_LE(fields.load_percent, 100u);

  QxKVListMap sections;
  memory.Save("Memory", sections);
  QxSysMemoryInfo loaded;
  ASSERT_TRUE(loaded.Load("Memory", sections));
  EXPECT_EQ(loaded.GetValues(), memory.GetValues());
}

TEST(MemoryInfo, WithoutPageFilesTakesTheMaximumFromTheTotals) {
  const TestRegistry registry;
  QxSysMemoryInfo memory;
  ASSERT_TRUE(memory.Collect());
  const QxMemoryFields& fields = memory.GetFields();
  EXPECT_EQ(fields.page_file_max_mb, fields.total_page_file_mb - fields.available_physical_mb);
  EXPECT_EQ(memory.GetValues().size(), 3u);
}

TEST(EnvVariable, KeepsTheFirstOfTwoSpellings) {
  QxKVList values;
  QxAddEnvironmentBlock("=C:=C:\\work\0=D:=D:\\\0Path=first\0PATH=second\0EMPTY=\0A=b=c\0\0",
                        values);
  EXPECT_EQ(values,
            (QxKVList{{"", "C:=C:\\work"}, {"A", "b=c"}, {"EMPTY", ""}, {"Path", "first"}}));
}

TEST(EnvVariable, CollectsTheProcessEnvironment) {
  ASSERT_TRUE(SetEnvironmentVariableA("QX_SYSINFO_TEST", "a value"));
  QxSysEnvVariable environment;
  ASSERT_TRUE(environment.Collect());
  SetEnvironmentVariableA("QX_SYSINFO_TEST", nullptr);
  EXPECT_EQ(environment.GetValues().GetValue("qx_sysinfo_test"), "a value");
  EXPECT_EQ(environment.GetName(), "EnvironmentVariable");
  EXPECT_EQ(environment.GetTypeId(), kSysInfoEnvironment);
}

TEST(UserAndTime, CollectAndLoadTheirOneValue) {
  QxSysUserInfo user;
  QxSysDataCollInfo time;
  ASSERT_TRUE(user.Collect());
  ASSERT_TRUE(time.Collect());
  EXPECT_FALSE(user.GetValues().GetValue("UserName")->IsEmpty());
  const QxStr stamp = *time.GetValues().GetValue("TimeOfCollection");
  EXPECT_NE(stamp.Find(' '), kNotFound) << stamp.c_str();

  QxKVListMap sections{{"Data Collection", {{"TimeOfCollection", "saved text"}}}};
  ASSERT_TRUE(time.Load("Data Collection", sections));
  EXPECT_EQ(time.GetValues().GetValue("TimeOfCollection"), "saved text");
  EXPECT_FALSE(user.Load("Current User", sections));
  EXPECT_THAT(TakeErrorCodes(), ElementsAre(kErrReadObject));
}

TEST(NetworkInfo, TakesTheClientsNamesAndTheMachinesAddress) {
  QxSysNetworkInfo network([] { return QxClientNames{"", "STANDIN"}; });
  ASSERT_TRUE(network.Collect());
  const QxKVList& values = network.GetValues();
  EXPECT_THAT(Keys(values), ElementsAre("ComputerName", "Domain", "HostName", "TCPIPAddress"));
  EXPECT_EQ(values.GetValue("ComputerName"), "STANDIN");
  EXPECT_EQ(values.GetValue("HostName"), "");
  EXPECT_FALSE(values.GetValue("TCPIPAddress")->IsEmpty());
  EXPECT_FALSE(values.GetValue("Domain")->IsEmpty());

  char name[MAX_PATH] = {};
  DWORD size = sizeof name;
  GetComputerNameA(name, &size);
  EXPECT_EQ(QxGetAgentClientNames().computer_name, name);
  EXPECT_EQ(QxGetAgentClientNames().dns_name, "");
}

TEST(NetworkInfo, LeavesTheHostsWinSockAloneWhenItsOwnStartFails) {
  WSADATA data;
  ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
  {
    const QxWinSockSession unsupported(MAKEWORD(0, 0));
    EXPECT_FALSE(unsupported);
    EXPECT_EQ(TakeErrorCodes(), std::vector<DWORD>{WSAVERNOTSUPPORTED});
  }
  char host[MAX_PATH] = {};
  EXPECT_EQ(gethostname(host, sizeof host), 0) << "the host's WinSock is still started";
  {
    const QxWinSockSession session;
    EXPECT_TRUE(session);
  }
  EXPECT_EQ(gethostname(host, sizeof host), 0);
  WSACleanup();
}

}  // namespace
