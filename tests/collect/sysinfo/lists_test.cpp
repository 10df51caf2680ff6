/*
 * Checks the drive and printer lists against fake Windows calls, and the list of running apps
 * against the real processes and given sets of names. The first two lists take their calls as
 * plain function pointers, which carry no state, so the fakes read their machine from the globals
 * fake_drives and fake_printers. A test that uses them therefore fills the global first, then
 * builds a list over the fakes, collects it and compares child names and values. Some tests also
 * save a list and load it into a second one that was never collected, so what they find there
 * comes from the sections.
 */
#include <cstring>
#include <map>
#include <string>

#include "collect/sysinfo/app_list.h"
#include "collect/sysinfo/logic_drive_list.h"
#include "collect/sysinfo/printer_list.h"
#include "tests/support/test.h"

namespace {

using testing::ElementsAre;

constexpr std::uint64_t kGb = 1ull << 30;

// Keeps the order in which the children are iterated, so a comparison with ElementsAre checks the
// order of the names as well as the names.
std::vector<std::string> ChildNames(const QxSysInfoCollection& collection) {
  std::vector<std::string> names;
  for (const auto& entry : collection.GetChildren()) names.emplace_back(entry.first);
  return names;
}

// The name must be that of a child the collection holds: the result of find is dereferenced
// without a check for end. The tests compare the child names first or collect drives and printers
// they chose themselves.
const QxKVList& ValuesOf(const QxSysInfoCollection& collection, std::string_view name) {
  return collection.GetChildren().find(name)->second->GetValues();
}

// A machine's drives, as the drive calls of the list see them.
struct FakeDrive {
  UINT type;
  std::uint64_t total_bytes;
  std::uint64_t free_bytes;
};
// Keyed by root path, so FakeDriveStrings gives the roots in sorted order whatever order a test
// writes them in. The contents outlast a test, hence each drive test sets or clears them before it
// collects.
std::map<std::string, FakeDrive> fake_drives;

DWORD WINAPI FakeDriveStrings(DWORD size, LPSTR buffer) {
  std::string text;
  for (const auto& entry : fake_drives) (text += entry.first) += '\0';
  if (size < text.size() + 1) return static_cast<DWORD>(text.size() + 1);
  // The extra byte is the null that c_str() guarantees after the text, which becomes the one that
  // ends the whole list.
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return static_cast<DWORD>(text.size());
}

UINT WINAPI FakeDriveType(LPCSTR root) {
  const auto found = fake_drives.find(root);
  return found == fake_drives.end() ? DRIVE_NO_ROOT_DIR : found->second.type;
}

// The user's free space is half of the drive's, as under a quota, so a test can tell which of the
// two figures ended up in which value. A root that is not in fake_drives makes at() throw.
BOOL WINAPI FakeFreeSpaceEx(LPCSTR root, PULARGE_INTEGER user_free, PULARGE_INTEGER total,
                            PULARGE_INTEGER free) {
  const FakeDrive& drive = fake_drives.at(root);
  total->QuadPart = drive.total_bytes;
  free->QuadPart = drive.free_bytes;
  user_free->QuadPart = drive.free_bytes / 2;
  return TRUE;
}

constexpr DWORD kClusterBytes = 4096;

// Gives sizes as counts of clusters of 8 sectors with 512 bytes each. A drive of 16,384,000 bytes
// has 4000 clusters. Sizes that are not a multiple of 4096 would be rounded down, so the test that
// uses these figures picks exact multiples.
BOOL WINAPI FakeFreeSpace(LPCSTR root, LPDWORD sectors_per_cluster, LPDWORD bytes_per_sector,
                          LPDWORD free_clusters, LPDWORD total_clusters) {
  const FakeDrive& drive = fake_drives.at(root);
  *sectors_per_cluster = 8;
  *bytes_per_sector = kClusterBytes / 8;
  *free_clusters = static_cast<DWORD>(drive.free_bytes / kClusterBytes);
  *total_clusters = static_cast<DWORD>(drive.total_bytes / kClusterBytes);
  return TRUE;
}

TEST(LogicDriveList, ListsOnlyFixedDrivesWithTheirUsage) {
  // C: has 10 GB with 2.5 GB free, published in KB: 10485760 in total, 2621440 free and half of
  // that, 1310720, for the user. The usage is 75 percent because it counts the total free space;
  // the user's share would give 87.5. The CD-ROM and network drives must be left out by their
  // type, although they have sizes too.
  fake_drives = {{"C:\\", {DRIVE_FIXED, 10 * kGb, 5 * kGb / 2}},
                 {"D:\\", {DRIVE_CDROM, kGb, 0}},
                 {"E:\\", {DRIVE_FIXED, 0, 0}},
                 {"N:\\", {DRIVE_REMOTE, kGb, kGb}}};
  const QxDriveCalls calls{FakeDriveStrings, FakeDriveType, FakeFreeSpaceEx, FakeFreeSpace};
  QxSysLogicDriveList drives(calls);
  ASSERT_TRUE(drives.Collect());
  EXPECT_THAT(ChildNames(drives), ElementsAre("C:\\", "E:\\"));
  EXPECT_EQ(ValuesOf(drives, "C:\\"), (QxKVList{{"CurrentUsage", "75"},
                                                {"FreeSpaceAvailableToUser", "1310720"},
                                                {"TotalCapacity", "10485760"},
                                                {"TotalFreeSpace", "2621440"}}));
  // A drive with no capacity stays in the list with a usage of 0, so the percentage must not be
  // computed by dividing by its total.
  EXPECT_EQ(ValuesOf(drives, "E:\\").GetValue("CurrentUsage"), "0");
  EXPECT_EQ(drives.FindFirst(kSysInfoDrive)->GetName(), "C:\\");
}

TEST(LogicDriveList, MeasuresByClustersWithoutTheExtendedCall) {
  // 16,384,000 bytes are 16000 KB and 4,096,000 are 4000 KB. The cluster call knows a single free
  // figure, so the user's free space equals the total free space here, unlike the halved one of
  // the extended call.
  fake_drives = {{"C:\\", {DRIVE_FIXED, 16'384'000, 4'096'000}}};
  const QxDriveCalls clusters{FakeDriveStrings, FakeDriveType, nullptr, FakeFreeSpace};
  QxSysLogicDriveList drives(clusters);
  drives.Collect();
  EXPECT_EQ(ValuesOf(drives, "C:\\"), (QxKVList{{"CurrentUsage", "75"},
                                                {"FreeSpaceAvailableToUser", "4000"},
                                                {"TotalCapacity", "16000"},
                                                {"TotalFreeSpace", "4000"}}));

  // With no call to measure a drive, even a fixed one is left out, yet the collection succeeds and
  // counts as done.
  const QxDriveCalls neither{FakeDriveStrings, FakeDriveType, nullptr, nullptr};
  QxSysLogicDriveList unmeasured(neither);
  EXPECT_TRUE(unmeasured.Collect());
  EXPECT_TRUE(unmeasured.GetChildren().empty());
  EXPECT_TRUE(unmeasured.IsCollected());
}

TEST(LogicDriveList, ListsDrivesBeyondTheFirstBuffer) {
  fake_drives.clear();
  for (int i = 0; i < 100; ++i) {
    // Each root has 13 characters and a null, so the 100 roots need 1401 bytes with the final
    // null. A smaller buffer receives only that size and no text, and the list has to ask again to
    // find them.
    fake_drives[std::string(QxStr::Format("C:\\mount\\%03d\\", i))] = {DRIVE_FIXED, kGb, kGb};
  }
  const QxDriveCalls calls{FakeDriveStrings, FakeDriveType, FakeFreeSpaceEx, nullptr};
  QxSysLogicDriveList drives(calls);
  drives.Collect();
  EXPECT_EQ(drives.GetChildren().size(), 100u);
}

TEST(LogicDriveList, SavesAndLoadsEveryDrive) {
  fake_drives = {{"C:\\", {DRIVE_FIXED, 10 * kGb, 5 * kGb / 2}}, {"F:\\", {DRIVE_FIXED, kGb, kGb}}};
  const QxDriveCalls calls{FakeDriveStrings, FakeDriveType, FakeFreeSpaceEx, nullptr};
  QxSysLogicDriveList drives(calls);
  drives.Collect();
  QxKVListMap sections;
  ASSERT_TRUE(drives.Save("Logical Drives", sections));
  QxSysLogicDriveList loaded(calls);
  ASSERT_TRUE(loaded.Load("Logical Drives", sections));
  EXPECT_THAT(ChildNames(loaded), ElementsAre("C:\\", "F:\\"));
  EXPECT_EQ(ValuesOf(loaded, "C:\\"), ValuesOf(drives, "C:\\"));
  EXPECT_EQ(loaded.FindFirst(kSysInfoDrive)->GetTypeId(), kSysInfoDrive);
}

// The spooler's printers, written into the caller's buffer as EnumPrintersA writes them.
struct FakePrinter {
  std::string name;
  DWORD attributes;
  std::string server_or_port;
};
std::vector<FakePrinter> fake_printers;
// One entry per call, including a call that fails for want of room, so the tests can count the
// attempts.
std::vector<std::pair<DWORD, DWORD>> printer_requests;  // flags and level

// Lays out the buffer as the spooler does: an array of fixed-size entries first, then the strings
// they point to. The size needed is reported on success and failure alike, and nothing is written
// to the buffer unless the whole result fits.
BOOL WINAPI FakeEnumPrinters(DWORD flags, LPSTR /*name*/, DWORD level, LPBYTE buffer, DWORD size,
                             LPDWORD needed, LPDWORD returned) {
  printer_requests.emplace_back(flags, level);
  // Level 4 entries hold a server name and level 5 entries a port name in the same second place,
  // which is why FakePrinter needs one field for both. The level 5 entry is larger by its two
  // timeouts.
  const std::size_t entry_size = level == 4 ? sizeof(PRINTER_INFO_4A) : sizeof(PRINTER_INFO_5A);
  std::size_t total = fake_printers.size() * entry_size;
  for (const FakePrinter& printer : fake_printers) {
    total += printer.name.size() + printer.server_or_port.size() + 2;
  }
  *needed = static_cast<DWORD>(total);
  *returned = 0;
  if (size < total) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  char* text = reinterpret_cast<char*>(buffer) + fake_printers.size() * entry_size;
  // Returns where the copy starts and moves text past its null, ready for the next string. The
  // pointers lead into the caller's buffer, so an entry is good only as long as that buffer is.
  auto store = [&text](const std::string& value) {
    char* start = text;
    std::memcpy(text, value.c_str(), value.size() + 1);
    text += value.size() + 1;
    return start;
  };
  for (std::size_t i = 0; i < fake_printers.size(); ++i) {
    const FakePrinter& printer = fake_printers[i];
    if (level == 4) {
      auto& entry = reinterpret_cast<PRINTER_INFO_4A*>(buffer)[i];
      entry = {store(printer.name), store(printer.server_or_port), printer.attributes};
    } else {
      auto& entry = reinterpret_cast<PRINTER_INFO_5A*>(buffer)[i];
      entry = {store(printer.name), store(printer.server_or_port), printer.attributes, 0, 0};
    }
  }
  *returned = static_cast<DWORD>(fake_printers.size());
  return TRUE;
}

// Reports a size needed but fails with an error other than ERROR_INSUFFICIENT_BUFFER, so a larger
// buffer would not help.
BOOL WINAPI FailingEnumPrinters(DWORD, LPSTR, DWORD, LPBYTE, DWORD, LPDWORD needed,
                                LPDWORD returned) {
  *needed = 4096;
  *returned = 0;
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

TEST(PrinterList, OnWindowsNtGivesConnectionsTheirServerAndNoPort) {
  // The name of 1100 characters brings the result to 1185 bytes in a 32-bit build, too much for
  // the list's first buffer. That is why the same request appears twice below: once to learn the
  // size and once to fetch.
  fake_printers = {{"Office", PRINTER_ATTRIBUTE_NETWORK, "\\\\print1"},
                   {"PDF", PRINTER_ATTRIBUTE_LOCAL, "ignored"},
                   {"Plain", 0, ""},
                   {std::string(1100, 'L'), PRINTER_ATTRIBUTE_LOCAL, ""}};
  printer_requests.clear();
  const QxPrinterCalls calls{FakeEnumPrinters};
  QxSysPrinterList printers(calls, true);
  ASSERT_TRUE(printers.Collect());
  // The flags 6 are PRINTER_ENUM_LOCAL (2) with PRINTER_ENUM_CONNECTIONS (4).
  EXPECT_THAT(printer_requests,
              ElementsAre(std::pair<DWORD, DWORD>{6, 4}, std::pair<DWORD, DWORD>{6, 4}));
  EXPECT_EQ(printers.GetChildren().size(), 4u);
  EXPECT_EQ(ValuesOf(printers, "Office"),
            (QxKVList{{"Server", "\\\\print1"}, {"Type", "Network"}}));
  // A local printer gets an empty Server although the spooler supplied text for it. A printer with
  // neither attribute gets an empty Type here, whereas the Windows 9x list below calls it Local.
  EXPECT_EQ(ValuesOf(printers, "PDF"), (QxKVList{{"Server", ""}, {"Type", "Local"}}));
  EXPECT_EQ(ValuesOf(printers, "Plain"), (QxKVList{{"Server", ""}, {"Type", ""}}));
}

TEST(PrinterList, OnWindows9xGivesPortsAndNoServer) {
  fake_printers = {{"Laser", PRINTER_ATTRIBUTE_NETWORK, "\\\\print1\\laser"}, {"Ink", 0, "LPT1:"}};
  printer_requests.clear();
  const QxPrinterCalls calls{FakeEnumPrinters};
  QxSysPrinterList printers(calls, false);
  ASSERT_TRUE(printers.Collect());
  // Windows 9x is asked for local printers only, at level 5. The two entries need 71 bytes in a
  // 32-bit build and fit at the first attempt, hence the single request.
  EXPECT_THAT(printer_requests, ElementsAre(std::pair<DWORD, DWORD>{2, 5}));
  EXPECT_EQ(ValuesOf(printers, "Laser"),
            (QxKVList{{"Port", "\\\\print1\\laser"}, {"Type", "Network"}}));
  EXPECT_EQ(ValuesOf(printers, "Ink"), (QxKVList{{"Port", "LPT1:"}, {"Type", "Local"}}));

  QxKVListMap sections;
  printers.Save("Printer", sections);
  QxSysPrinterList loaded(calls, false);
  ASSERT_TRUE(loaded.Load("Printer", sections));
  EXPECT_EQ(ValuesOf(loaded, "Ink").GetValue("Port"), "LPT1:");
}

TEST(PrinterList, EndsWithNoPrintersWhenTheSpoolerFails) {
  const QxPrinterCalls failing{FailingEnumPrinters};
  // Holds a null pointer in place of the call, which the list must notice before calling it.
  const QxPrinterCalls unbound{};
  for (const QxPrinterCalls* calls : {&failing, &unbound}) {
    QxSysPrinterList printers(*calls, true);
    // The result is not checked: what counts is that the list ends up collected and empty, so
    // later walks and searches treat it as finished.
    printers.Collect();
    EXPECT_TRUE(printers.IsCollected());
    EXPECT_TRUE(printers.GetChildren().empty());
  }
}

QxStrSet Names(std::initializer_list<const char*> texts) {
  QxStrSet set;
  for (const char* text : texts) set.Add(text);
  return set;
}

TEST(AppList, GivesOneValuePerProcessNamedByItsText) {
  QxSysAppList apps;
  ASSERT_TRUE(apps.Collect());
  QxStr path;
  // GetBuffer runs first, as part of the argument, then the call fills the buffer and its returned
  // length goes to ReleaseBuffer.
  path.ReleaseBuffer(GetModuleFileNameA(nullptr, path.GetBuffer(MAX_PATH), MAX_PATH));
  const QxStr own = QxStr::Format("%s(%lu)", path.c_str(), GetCurrentProcessId());
  EXPECT_TRUE(apps.GetChildren().contains(own.View())) << own.c_str();

  std::size_t values = 0;
  bool found_own = false;
  QxSysValue value;
  // The end of the walk is the false result. The count is compared with the children already
  // collected, so a process that starts or ends meanwhile does not matter.
  while (apps.GetNext(value)) {
    ++values;
    EXPECT_EQ(value.set_name, "Running Apps");
    EXPECT_TRUE(value.value.IsEmpty() && value.unit.IsEmpty());
    found_own = found_own || value.key == own;
  }
  EXPECT_EQ(values, apps.GetChildren().size());
  EXPECT_TRUE(found_own);
  EXPECT_EQ(apps.FindFirst(kSysInfoRunningApp)->GetTypeId(), kSysInfoRunningApp);
}

TEST(AppList, RefreshesOnceUnlessForced) {
  QxSysInfoCollection tree("Tree", kSysInfoRunningApp);
  // The unchecked cast is right only because the mask names a single category, which makes the app
  // list the first and only child.
  auto& apps = static_cast<QxSysAppList&>(*tree.GetChildren().begin()->second);
  EXPECT_FALSE(tree.RefreshRunningApps({}, true)) << "an empty set changes nothing";
  EXPECT_FALSE(apps.IsCollected());
  EXPECT_TRUE(tree.RefreshRunningApps(Names({"b.exe (2)", "a.exe (1)"}), false));
  EXPECT_THAT(ChildNames(apps), ElementsAre("a.exe (1)", "b.exe (2)"));
  // Gives true although the names are dropped: the list was refreshed before and this call does
  // not force it. The count of 2 below covers the first refresh and the forced one.
  EXPECT_TRUE(tree.RefreshRunningApps(Names({"c.exe (3)"}), false));
  EXPECT_THAT(ChildNames(apps), ElementsAre("a.exe (1)", "b.exe (2)"));
  EXPECT_TRUE(tree.RefreshRunningApps(Names({"c.exe (3)"}), true));
  EXPECT_THAT(ChildNames(apps), ElementsAre("c.exe (3)"));
  EXPECT_EQ(apps.GetRefreshCount(), 2u);
  // A tree without an app list has nothing to refresh, so even a forced call gives false.
  EXPECT_FALSE(
      QxSysInfoCollection("No apps", kSysInfoMemory).RefreshRunningApps(Names({"x"}), true));

  QxKVListMap sections;
  ASSERT_TRUE(apps.Save("Running Apps", sections));
  EXPECT_EQ(sections.size(), 1u) << "the processes are named in the list's section alone";
  QxSysAppList loaded;
  ASSERT_TRUE(loaded.Load("Running Apps", sections));
  EXPECT_THAT(ChildNames(loaded), ElementsAre("c.exe (3)"));
  EXPECT_EQ(loaded.FindFirst(kSysInfoRunningApp)->GetName(), "c.exe (3)");
}

}  // namespace
