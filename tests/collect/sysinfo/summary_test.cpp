/*
 * Checks how the summary of an issue is filled from collected facts, the clock and the registry.
 * The parsing helpers for version texts, open commands and program ids are tried on their own with
 * tables of inputs. The tests of the filling functions then build a tree of chosen facts or a
 * registry of chosen keys and look at the fields that result.
 */
#include "collect/sysinfo/summary.h"

#include "tests/support/fact_tree.h"
#include "tests/support/test.h"
#include "tests/support/test_context.h"
#include "tests/support/test_registry.h"

namespace {

constexpr char kHttpCommand[] = "SOFTWARE\\Classes\\http\\shell\\open\\command";

TEST(IssueSummary, SplitsTheWindowsVersionAtItsFirstComma) {
  const struct {
    const char* text;
    const char* name;
    const char* version;
  } cases[] = {
      {"Windows XP 5.1, build 2600", "Windows XP 5.1", "build 2600"},
      {"Windows 7,  6.1 , build 7601, SP1", "Windows 7", "6.1 , build 7601, SP1"},
      {"Windows 98", "", "Windows 98"},
  };
  // The name is preset to show that a text without a comma clears it and goes to the version as a
  // whole. With several commas only the first one splits: the spaces after it are dropped, and the
  // later commas stay in the version.
  for (const auto& c : cases) {
    QxIssueSummary summary;
    summary.osName = "old";
    QxSplitWindowsVersion(c.text, summary);
    EXPECT_EQ(summary.osName, c.name) << c.text;
    EXPECT_EQ(summary.osVersion, c.version) << c.text;
  }
}

TEST(IssueSummary, NamesTheBrowserFromItsProgram) {
  const struct {
    const char* command;
    std::optional<QxStr> browser;
  } commands[] = {
      {"\"C:\\Program Files\\Opera\\opera.exe\" \"%1\"", "Opera"},
      {"C:\\PROGRA~1\\INTERN~1\\IEXPLORE.EXE -nohome", "Internet Explorer"},
      {"C:\\Netscape\\netscp6.exe", "Netscape"},
      {"/usr/bin/firefox.sh %1", "Mozilla Firefox"},
      {"C:\\Tools\\lynx.exe", "Unknown"},
      {"C:\\Tools\\browser", std::nullopt},
  };
  // A program that is not known gives Unknown, while a command whose program has no extension
  // gives no value at all. Letter case does not matter, as IEXPLORE.EXE shows.
  for (const auto& c : commands) EXPECT_EQ(BrowserFromOpenCommand(c.command), c.browser);

  const struct {
    const char* program_id;
    std::optional<QxStr> browser;
  } program_ids[] = {
      {"ie.http", "Internet Explorer"}, {"FirefoxURL-308046B0AF4A39CB", "Mozilla Firefox"},
      {"NavigatorURL", "Netscape"},     {"Opera.Protocol", "Opera"},
      {"ChromeHTML", std::nullopt},
  };
  // An id may carry a suffix, as the Firefox one does. One that is not known gives no value here,
  // not the Unknown of an open command.
  for (const auto& c : program_ids) EXPECT_EQ(BrowserFromProgramId(c.program_id), c.browser);
}

TEST(IssueSummary, TimesAreTheSameMomentInTwoForms) {
  SYSTEMTIME utc = {};
  utc.wYear = 2026;
  utc.wMonth = 1;
  utc.wDay = 2;
  utc.wHour = 3;
  utc.wMinute = 4;
  utc.wSecond = 5;
  utc.wMilliseconds = 678;
  QxIssueSummary summary;
  QxSetSummaryTime(utc, summary);
  // The milliseconds are set to 678 to show that they are dropped: the fraction is written as
  // zeros. The offset is +000 because the text is in UTC.
  EXPECT_EQ(summary.dateTime, "20260102030405.000000+000");

  // The same moment on the local clock, in the user's own short date and time forms.
  FILETIME moment;
  FILETIME local_moment;
  SYSTEMTIME local;
  // FileTimeToLocalFileTime applies the offset in force now, not the one of the given date. A
  // conversion that follows the date could differ by an hour while daylight saving time is on, so
  // the expected text has to be made this way.
  ASSERT_TRUE(SystemTimeToFileTime(&utc, &moment) &&
              FileTimeToLocalFileTime(&moment, &local_moment) &&
              FileTimeToSystemTime(&local_moment, &local));
  char date[MAX_PATH];
  char time[MAX_PATH];
  ASSERT_TRUE(GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &local, nullptr, date, MAX_PATH));
  ASSERT_TRUE(GetTimeFormatA(LOCALE_USER_DEFAULT, 0, &local, nullptr, time, MAX_PATH));
  EXPECT_EQ(summary.time, QxStr::Format("%s %s", date, time));
}

TEST(IssueSummary, TakesTheCollectedFactsOfEachCategory) {
  TestContext context;
  // The lower-case vendoridentifier still reaches the processor field, and a key that the summary
  // does not use, such as Other, is passed over.
  auto tree = MakeFactTree({
      {"Processor",
       kSysInfoProcessor,
       {{"ClockSpeed", "2401"}, {"vendoridentifier", "GenuineIntel"}, {"Other", "x"}}},
      {"Memory",
       kSysInfoMemory,
       {{"PageFileLocation", "C:\\pagefile.sys"},
        {"AvailableVirtual", "512"},
        {"TotalVirtual", "2048"}}},
      {"OS",
       kSysInfoOs,
       {{"WindowsVersion", "Windows XP 5.1, build 2600"},
        {"OSMode", "Normal"},
        {"ProductName", "XP Pro"}}},
      {"Network", kSysInfoNetwork, {{"HostName", ""}}},
  });
  QxIssueSummary summary;
  QxFillIssueSummary("Title", "{id}", *tree, summary);

  EXPECT_EQ(summary.description, "Title");
  EXPECT_EQ(summary.severity, "normal");
  EXPECT_EQ(summary.status, "open");
  EXPECT_EQ(summary.guid, "{id}");
  // The one id passed in fills both guid and issueId.
  EXPECT_EQ(summary.issueId, "{id}");
  EXPECT_EQ(summary.owner, summary.userName);
  EXPECT_EQ(summary.clockSpeed, "2401");
  EXPECT_EQ(summary.processor, "GenuineIntel");
  EXPECT_EQ(summary.pageFileLocation, "C:\\pagefile.sys");
  EXPECT_EQ(summary.pageFileAvailable, "512");
  EXPECT_EQ(summary.pageFileTotal, "2048");
  EXPECT_EQ(summary.osName, "Windows XP 5.1");
  EXPECT_EQ(summary.osVersion, "build 2600");
  EXPECT_EQ(summary.osMode, "Normal");
  EXPECT_EQ(summary.osProductName, "XP Pro");
  // An empty collected host name leaves the computer's.
  EXPECT_NE(summary.hostName, "");
  EXPECT_EQ(summary.hostName, summary.netBiosName);
  EXPECT_TRUE(summary.dateTime.View().ends_with(".000000+000"));
  // Takes away whatever errors the filling recorded on this host, so they don't show up in a later
  // test that expects none.
  TakeErrorCodes();
}

TEST(IssueSummary, DefaultBrowserFallsBackToTheHttpCommand) {
  TestRegistry registry;
  // The first two commands are the same and both name Internet Explorer, but without its keys in
  // the registry the result is None. Opera is reported from its command alone.
  const struct {
    bool has_ie;
    const char* command;
    const char* browser;
  } cases[] = {
      {false, "C:\\Program Files\\Internet Explorer\\iexplore.exe %1", "None"},
      {true, "C:\\Program Files\\Internet Explorer\\iexplore.exe %1", "Internet Explorer"},
      {false, "C:\\Program Files\\Opera\\OPERA.EXE", "Opera"},
  };
  for (const auto& c : cases) {
    // Without this the keys written for the second case would still be there in the third, which
    // expects an empty ieVersion.
    DeleteRegTree(HKEY_LOCAL_MACHINE, "SOFTWARE");
    if (c.has_ie) {
      SetRegString(HKEY_LOCAL_MACHINE,
                   "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\IEXPLORE.EXE", "",
                   "C:\\Program Files\\Internet Explorer\\IEXPLORE.EXE");
      SetRegString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Internet Explorer", "Version",
                   "8.0.7601");
    }
    SetRegString(HKEY_LOCAL_MACHINE, kHttpCommand, "", c.command);
    QxIssueSummary summary;
    QxFillBrowserSummary(summary);
    EXPECT_EQ(summary.defaultBrowser, c.browser) << c.command;
    EXPECT_EQ(summary.ieVersion, c.has_ie ? "8.0.7601" : "") << c.command;
  }
}

}  // namespace
