/*
 * Checks how a Windows version becomes text and how that text and the other facts become published
 * values. The describing functions take the version structure, the suite bits or the fields as
 * arguments, so the tables can cover systems other than the host. The last two tests use the set
 * itself, once collected from the host and once loaded from saved sections, where the version text
 * decides whether it counts as Windows NT.
 */
#include "collect/sysinfo/os_info.h"

#include "cross/util/diagnostics/error_list.h"
#include "tests/support/test.h"

namespace {

using testing::ElementsAre;

constexpr BYTE kWorkstation = VER_NT_WORKSTATION;
constexpr BYTE kServer = VER_NT_SERVER;

// Fields without a parameter stay zero, among them the structure's own size and the service pack,
// so the result suits QxDescribeWindows but not a call to Windows that checks the size.
OSVERSIONINFOEXA Version(DWORD platform, DWORD major, DWORD minor, DWORD build, BYTE type) {
  OSVERSIONINFOEXA info = {};
  info.dwPlatformId = platform;
  info.dwMajorVersion = major;
  info.dwMinorVersion = minor;
  info.dwBuildNumber = build;
  info.wProductType = type;
  return info;
}

TEST(OsInfo, DescribesEveryVersionOfTheTables) {
  constexpr DWORD kNt = VER_PLATFORM_WIN32_NT;
  constexpr DWORD k9x = VER_PLATFORM_WIN32_WINDOWS;
  // On 64-bit Windows some versions have no text: 5.0 and 5.1 give an empty one, yet nt stays true
  // because it follows the platform. NT versions without a name of their own, such as 10.0, fall
  // back to Windows NT and their numbers. The 9x builds keep the major and minor version in the
  // high word, so only the low word is printed: 0x040A08AE gives 0x08AE, or 2222.
  const struct {
    OSVERSIONINFOEXA info;
    bool wow64;
    const char* text;
    bool nt;
  } cases[] = {
      {Version(kNt, 5, 2, 3790, kWorkstation), true, "Windows XP x64 5.2, build 3790 2", true},
      {Version(kNt, 5, 3, 4000, kServer), true, "Windows XP x64 5.3, build 4000 2", true},
      {Version(kNt, 5, 1, 2600, kWorkstation), true, "", true},
      {Version(kNt, 5, 0, 2195, kWorkstation), true, "", true},
      {Version(kNt, 6, 0, 6002, kWorkstation), true, "Windows Vista x64 6.0, build 6002 2", true},
      {Version(kNt, 6, 0, 6002, kServer), true, "Windows Server 2008 x64 6.0, build 6002", true},
      {Version(kNt, 6, 1, 7600, kWorkstation), true, "Windows 7 x64 6.1, build 7600", true},
      {Version(kNt, 6, 1, 7601, kServer), true, "Windows Server 2008 R2 x64 6.1, build 7601", true},
      {Version(kNt, 6, 2, 9200, kWorkstation), true, "Windows NT x64 6.2, build 9200", true},
      {Version(kNt, 5, 0, 2195, kWorkstation), false, "Windows 2000 5.0, build 2195", true},
      {Version(kNt, 5, 1, 2600, kWorkstation), false, "Windows XP 5.1, build 2600", true},
      {Version(kNt, 5, 2, 3790, kServer), false, "Windows 2003 5.2, build 3790", true},
      {Version(kNt, 5, 3, 1, kServer), false, "Windows 2003+ 5.3, build 1", true},
      {Version(kNt, 6, 0, 6000, kWorkstation), false, "Windows Vista 6.0, build 6000", true},
      {Version(kNt, 6, 0, 6001, kServer), false, "Windows Server 2008 6.0, build 6001", true},
      {Version(kNt, 6, 1, 7601, kWorkstation), false, "Windows 7 6.1, build 7601", true},
      {Version(kNt, 6, 1, 7601, 3), false, "Windows Server 2008 R2 6.1, build 7601", true},
      {Version(kNt, 4, 0, 1381, kWorkstation), false, "Windows NT 4.0, build 1381", true},
      {Version(kNt, 10, 0, 19045, kWorkstation), false, "Windows NT 10.0, build 19045", true},
      {Version(k9x, 4, 0, 0x040003B6, 0), false, "Windows 95, build 950", false},
      {Version(k9x, 4, 10, 0x040A08AE, 0), false, "Windows 98, build 2222", false},
      {Version(k9x, 4, 90, 0x045A0BB8, 0), false, "Windows ME, build 3000", false},
      {Version(VER_PLATFORM_WIN32s, 3, 10, 0, 0), false, "Windows 3.1", false},
      {Version(3, 1, 0, 0, 0), false, "", false},
  };
  for (const auto& c : cases) {
    const QxWindowsVersion version = QxDescribeWindows(c.info, c.wow64);
    EXPECT_EQ(version.text, c.text) << c.text;
    EXPECT_EQ(version.nt, c.nt) << c.text;
  }
}

// Several bits may be set, but one text comes back, so the order in which the bits are asked
// decides the result.
TEST(OsInfo, NamesTheFirstSuiteInItsOwnOrder) {
  EXPECT_EQ(QxDescribeProductSuite(0), "");
  EXPECT_EQ(QxDescribeProductSuite(VER_SUITE_TERMINAL | VER_SUITE_SINGLEUSERTS),
            "Terminal Services is installed;");
  // The Web Edition's bit is higher than the single session's, yet it is asked first.
  EXPECT_EQ(QxDescribeProductSuite(VER_SUITE_SINGLEUSERTS | VER_SUITE_BLADE),
            "Windows Server 2003, Web Edition is installed;");
  EXPECT_EQ(QxDescribeProductSuite(VER_SUITE_WH_SERVER), "Windows Home Server is installed;");
  // Small Business wins over Datacenter, whose text is not appended.
  EXPECT_EQ(QxDescribeProductSuite(VER_SUITE_SMALLBUSINESS | VER_SUITE_DATACENTER),
            "Microsoft Small Business Server was once installed on the system, but may have been "
            "upgraded to another version of Windows;");
}

TEST(OsInfo, PublishesTheProductOnlyWhereThePlatformHasOne) {
  // The fields are filled by position, so a new member in the middle of QxOsFields would shift
  // these texts into the wrong ones.
  const QxOsFields fields{
      "Windows 7 x64 6.1, build 7601",   "Service Pack 1", "64-bit", "WinNT", "Windows 7",
      "Terminal Services is installed;", "C:\\windows"};
  auto keys = [](const QxKVList& values) {
    std::vector<std::string> names;
    for (const auto& entry : values) names.emplace_back(entry.first);
    return names;
  };
  // The first flag adds the product's type and suite. The second adds a type alone, and with
  // neither flag both keys are absent rather than empty.
  const QxKVList nt = QxPublishOsValues(fields, true, false);
  EXPECT_THAT(keys(nt), ElementsAre("OS Info", "OSMode", "ProductName", "ProductSuite",
                                    "ProductType", "WindowsDirectory", "WindowsVersion"));
  EXPECT_EQ(nt.GetValue("ProductType"), "WinNT");
  const QxKVList win98 = QxPublishOsValues(fields, false, true);
  // The text is Win98 although the fields say WinNT, so on this platform the type does not come
  // from the fields.
  EXPECT_EQ(win98.GetValue("ProductType"), "Win98");
  EXPECT_FALSE(win98.GetValue("ProductSuite"));
  EXPECT_THAT(
      keys(QxPublishOsValues(fields, false, false)),
      ElementsAre("OS Info", "OSMode", "ProductName", "WindowsDirectory", "WindowsVersion"));
}

TEST(OsInfo, CollectsThisWindows) {
  QxSysOSInfo os;
  ASSERT_TRUE(os.Collect());
  // The test host is a 32-bit program on 64-bit Windows 7.
  EXPECT_THAT(os.GetFields().version.c_str(), testing::StartsWith("Windows 7 x64 6.1, build "));
  EXPECT_EQ(os.GetFields().mode, "64-bit");
  EXPECT_TRUE(os.IsWinNT());
  EXPECT_TRUE(os.GetValues().GetValue("ProductType"));
  char windows[MAX_PATH] = {};
  GetWindowsDirectoryA(windows, sizeof windows);
  EXPECT_EQ(os.GetValues().GetValue("WindowsDirectory"), windows);
}

TEST(OsInfo, CountsALoadedSetAsWindowsNtOnlyByItsText) {
  // The text says Windows NT, so a ProductType is expected, and its absence is recorded as an
  // error. The missing ProductSuite records none: a single code is taken below. The type is then
  // published as an empty value.
  QxKVList saved{{"WindowsVersion", "Windows NT 10.0, build 19045"},
                 {"ProductName", "Windows 10 Pro"},
                 {"OSMode", "32-bit"},
                 {"OS Info", ""},
                 {"WindowsDirectory", "C:\\WINDOWS"}};
  QxKVListMap sections{{"OS", saved}};
  QxSysOSInfo os;
  EXPECT_TRUE(os.Load("OS", sections)) << "a missing type is recorded, yet the set loads";
  EXPECT_EQ(TakeErrorCodes(), std::vector<DWORD>{kErrReadObject});
  EXPECT_TRUE(os.IsWinNT());
  EXPECT_EQ(os.GetValues().GetValue("ProductType"), "");

  // The same object loads again, now with a text that does not say Windows NT. The type is still
  // missing from the section but is no longer expected, so no error is recorded, and the empty
  // ProductType of the first load must be gone.
  saved.SetValue("WindowsVersion", "Windows 7 6.1, build 7601");
  sections["OS"] = saved;
  EXPECT_TRUE(os.Load("OS", sections));
  EXPECT_TRUE(TakeErrorCodes().empty());
  EXPECT_FALSE(os.IsWinNT());
  EXPECT_FALSE(os.GetValues().GetValue("ProductType"));
}

}  // namespace
