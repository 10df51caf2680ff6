// The file and registry scans of templates through NewIssue, less the cost of a template of one
// node, against bare walks that ask Windows for the same things and do nothing with them.
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "bench/bench.h"
#include "cross/util/base/handle.h"
#include "cross/util/com/bstr.h"
#include "cross/util/config/reg_key.h"

namespace {

constexpr int kSmall = 1000;
constexpr int kLarge = 10000;
constexpr int kPerFolder = 100;
constexpr int kMatchingValue = 7;
constexpr int kRounds = 5;
// A small scan is short, so a disturbance of the machine weighs more on it.
constexpr int kSmallRounds = 15;
constexpr char kScanKey[] = "SOFTWARE\\QxBenchScan";

// Long enough that the scan must open each file to see whether it is a program.
constexpr char kFileText[] =
    "A line of a log file that the scan reports but does not read beyond its first bytes.\r\n";

std::string Number(int index) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", index);
  return text;
}

// `count` files, a hundred to a folder.
QxStr WriteFiles(const BenchFolder& folder, const char* name, int count) {
  const QxStr root = folder.Path(name) + "\\";
  CreateDirectoryA(root.c_str(), nullptr);
  for (int i = 0; i < count; ++i) {
    const QxStr directory = root + QxStr::Format("Folder%03d\\", i / kPerFolder);
    if (i % kPerFolder == 0) CreateDirectoryA(directory.c_str(), nullptr);
    std::ofstream(QxStr::Format("%sFile%03d.log", directory.c_str(), i % kPerFolder).c_str(),
                  std::ios::binary)
        << kFileText;
  }
  return root;
}

// Lists every folder and opens each file once, reading its first bytes, as the scan must.
void BareWalk(const QxStr& directory, long& files) {
  WIN32_FIND_DATAA data;
  const UniqueFind search(FindFirstFileA((directory + "*.*").c_str(), &data));
  if (!search) return;
  do {
    const std::string_view name = data.cFileName;
    if (name == "." || name == "..") continue;
    const QxStr path = directory + name;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      BareWalk(path + "\\", files);
      continue;
    }
    const UniqueHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    WORD signature = 0;
    DWORD read = 0;
    if (file && ReadFile(file.Get(), &signature, sizeof signature, &read, nullptr)) ++files;
  } while (FindNextFileA(search.Get(), &data));
}

// `count` values, a hundred to a key, of which one a key matches the pattern.
void WriteValues(int count) {
  DeleteRegTree(HKEY_LOCAL_MACHINE, kScanKey);
  for (int key = 0; key < count / kPerFolder; ++key) {
    const RegKey created = RegKey::Create(
        HKEY_LOCAL_MACHINE, std::string(kScanKey) + "\\Program" + Number(key), KEY_WRITE);
    for (int value = 0; value < kPerFolder; ++value) {
      created.WriteString(("Value" + Number(value)).c_str(), "data of a value");
    }
  }
}

// Opens every key below the start and reads the name and data of each value, as the scan must.
void BareEnumeration(HKEY parent, const std::string& path, long& values) {
  const RegKey key = RegKey::Open(parent, path, KEY_READ);
  if (!key) return;
  char name[256];
  BYTE data[256];
  for (DWORD index = 0;; ++index) {
    DWORD name_size = sizeof name;
    DWORD data_size = sizeof data;
    DWORD type;
    if (RegEnumValueA(key.Get(), index, name, &name_size, nullptr, &type, data, &data_size) !=
        ERROR_SUCCESS) {
      break;
    }
    ++values;
  }
  for (DWORD index = 0;; ++index) {
    DWORD name_size = sizeof name;
    if (RegEnumKeyExA(key.Get(), index, name, &name_size, nullptr, nullptr, nullptr, nullptr) !=
        ERROR_SUCCESS) {
      break;
    }
    BareEnumeration(key.Get(), name, values);
  }
}

std::string ScanFileNode(const QxStr& root) {
  return "<SCRIPT><ScanFile CLASSNAME=\"Kl_File\"><File FileName=\"*.log\" FilePath=\"" +
         std::string(root.c_str()) + "\"/></ScanFile></SCRIPT>\n";
}

std::string RegWildcardNode() {
  return std::string("<SCRIPT><RegWildcard PATTERN=\"HKLM\\") + kScanKey + "\\*-Value" +
         Number(kMatchingValue) +
         "\"><VALUE.OBJECTWITHPATH><INSTANCEPATH><NAMESPACEPATH><HOST>%HOST%</HOST>"
         "<LOCALNAMESPACEPATH><NAMESPACE NAME=\"root\"/></LOCALNAMESPACEPATH></NAMESPACEPATH>"
         "<INSTANCENAME CLASSNAME=\"Kl_Program\"><KEYBINDING NAME=\"Name\"><KEYVALUE>%1%"
         "</KEYVALUE></KEYBINDING></INSTANCENAME></INSTANCEPATH><INSTANCE CLASSNAME=\"Kl_Program\">"
         "<PROPERTY NAME=\"Data\" TYPE=\"string\"><VALUE>%REGDATA%</VALUE></PROPERTY></INSTANCE>"
         "</VALUE.OBJECTWITHPATH></RegWildcard></SCRIPT>\n";
}

// The issue's instances, counted in its file.
long ReportedInstances(const BenchFolder& folder, const QxStr& template_path) {
  const BuiltControl control;
  control->SetDataSpecFile(QxAnsiToBSTR(template_path).Get());
  control->SetDataDirectory(QxAnsiToBSTR(folder.Path("")).Get());
  Bstr id;
  Bstr path;
  if (FAILED(control->NewIssue(QxAnsiToBSTR("bench").Get(), id.Put())) ||
      FAILED(control->GetIssueFile(id.Get(), path.Put()))) {
    std::exit(2);
  }
  std::ifstream file(QxBSTRToAnsi(path.Get()).c_str(), std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(file), {}};
  file.close();
  control->DeleteXMLIssueId(id.Get());
  long count = 0;
  for (std::size_t at = 0; (at = text.find("<INSTANCE ", at)) != std::string::npos; ++at) ++count;
  return count;
}

// A scan's own share of NewIssue, and the bare walk's time, the best of rounds taken in turn so
// that a disturbance of the machine weighs on both alike.
struct Figures {
  double scan;
  double bare;
};

Figures Measure(const BenchFolder& folder, const std::string& node, int matches, int rounds,
                const std::function<long()>& bare_walk) {
  const QxStr one_node = WriteTemplate(
      folder, "one.xml", "<SCRIPT><CLASS CLASSNAME=\"One\">SELECT HostName</CLASS></SCRIPT>\n");
  const QxStr scan = WriteTemplate(folder, "scan.xml", node);
  if (ReportedInstances(folder, scan) != matches) std::exit(2);
  double bare = 0;
  double scanned = 0;
  double least = 0;
  for (int round = 0; round < rounds; ++round) {
    long found = 0;
    const double walked = TimeBest(1, [&] { found = bare_walk(); });
    if (found == 0) std::exit(2);
    const double issue = TimeNewIssue(folder, scan, 1);
    const double one = TimeNewIssue(folder, one_node, 1);
    if (round == 0 || walked < bare) bare = walked;
    if (round == 0 || issue < scanned) scanned = issue;
    if (round == 0 || one < least) least = one;
  }
  return {scanned - least, bare};
}

int RoundsFor(int count) { return count == kSmall ? kSmallRounds : kRounds; }

Figures MeasureFiles(const BenchFolder& folder, int count) {
  const QxStr root = WriteFiles(folder, count == kLarge ? "large" : "small", count);
  return Measure(folder, ScanFileNode(root), count, RoundsFor(count), [&] {
    long files = 0;
    BareWalk(root, files);
    return files == count ? files : 0;
  });
}

Figures MeasureValues(const BenchFolder& folder, int count) {
  WriteValues(count);
  const Figures figures =
      Measure(folder, RegWildcardNode(), count / kPerFolder, RoundsFor(count), [&] {
        long values = 0;
        BareEnumeration(HKEY_LOCAL_MACHINE, kScanKey, values);
        return values == count ? values : 0;
      });
  DeleteRegTree(HKEY_LOCAL_MACHINE, kScanKey);
  return figures;
}

}  // namespace

int main() {
  CoInitialize(nullptr);
  const BenchFolder folder;
  bool holds = true;
  const struct {
    const char* name;
    Figures (*measure)(const BenchFolder&, int);
    double limit;
  } kinds[] = {{"\"ScanFile\" of 10,000 files / bare walk", MeasureFiles, 3},
               {"\"RegWildcard\" over 10,000 values / bare enumeration", MeasureValues, 2}};
  for (const auto& kind : kinds) {
    const Figures small = kind.measure(folder, kSmall);
    const Figures large = kind.measure(folder, kLarge);
    holds &= ReportRatio(kind.name, large.scan / large.bare, kind.limit);
    holds &= ReportRatio("  the same, 10,000 / 1,000 items", large.scan / small.scan, 12);
    // Windows itself may take more than ten times as long for ten times the items.
    std::printf("  the bare one, 10,000 / 1,000 items %26.2f\n", large.bare / small.bare);
  }
  return holds ? 0 : 1;
}
