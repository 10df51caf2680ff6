// "RegWildcard" through the DLL's NewIssue, beside a bare enumeration of the same values: the scan
// may cost twice the enumeration, and ten times the values at most twelve times the time.
#include <cstdio>
#include <fstream>
#include <string>

#include "bench/bench.h"
#include "cross/util/com/bstr.h"
#include "cross/util/config/reg_key.h"

namespace {

// Both trees lie below this key, so deleting it once at the end of main removes them together.
constexpr char kBenchKey[] = "Software\\Vantrell\\PatternBench";
// Each key holds this many values, one of which the pattern matches.
constexpr int kValuesPerKey = 100;
// With 100 values to a key this makes 10,000 values against 100,000 for the large tree, the
// tenfold step that the second ratio in main measures.
constexpr int kSmallKeys = 100;
constexpr int kLargeKeys = 1000;
constexpr int kRounds = 3;

QxStr KeyPath(const char* tree, int key) {
  return QxStr::Format("%s\\%s\\K%04d", kBenchKey, tree, key);
}

void WriteValues(const char* tree, int keys) {
  for (int key = 0; key < keys; ++key) {
    const RegKey created = RegKey::Create(HKEY_CURRENT_USER, KeyPath(tree, key), KEY_WRITE);
    if (!created) std::exit(2);
    created.WriteString("Version", QxStr::Format("%d.0", key));
    // Starts at 1 because "Version" is already the key's first value; the 99 written here make it
    // 100.
    for (int value = 1; value < kValuesPerKey; ++value) {
      created.WriteString(QxStr::Format("Value%02d", value), "some data of a program");
    }
  }
}

// What any reader of the tree does at the least: find its keys, open each, and read the name, type
// and data of each value.
void EnumerateValues(const char* tree) {
  const RegKey top =
      RegKey::Open(HKEY_CURRENT_USER, QxStr::Format("%s\\%s", kBenchKey, tree), KEY_READ);
  char name[260];
  BYTE data[260];
  for (const QxStr& subkey : top.GetSubkeyNames()) {
    const RegKey opened = RegKey::Open(top.Get(), subkey, KEY_READ);
    for (DWORD index = 0;; ++index) {
      // RegEnumValueA overwrites both sizes with the lengths it returned, so they are set anew for
      // each value. After "Version" the name size would be 7, too small for "Value01" with its
      // terminator, and the loop would end early.
      DWORD name_size = sizeof name;
      DWORD data_size = sizeof data;
      DWORD type = REG_NONE;
      if (RegEnumValueA(opened.Get(), index, name, &name_size, nullptr, &type, data, &data_size) !=
          ERROR_SUCCESS) {
        break;
      }
    }
  }
}

// Overloads the shared WriteTemplate. A string literal or nullptr picks this one, since the other
// would first have to build a std::string.
QxStr WriteTemplate(const BenchFolder& folder, const char* name, const char* tree) {
  const QxStr path = folder.Path(name);
  std::ofstream file(path.c_str(), std::ios::binary);
  file << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<UPLOADINFO>\n"
       << "<SCRIPT><CLASS CLASSNAME=\"Kl_Machine\">SELECT HostName</CLASS></SCRIPT>\n";
  // A null tree leaves only the machine node, which makes the template whose time is the base.
  if (tree) {
    file << "<SCRIPT><RegWildcard PATTERN=\"HKCU\\" << kBenchKey << "\\" << tree
         << "\\*-Version\"><VALUE.OBJECTWITHPATH><INSTANCEPATH><NAMESPACEPATH><HOST>%HOST%</HOST>"
            "<LOCALNAMESPACEPATH><NAMESPACE NAME=\"root\"/></LOCALNAMESPACEPATH></NAMESPACEPATH>"
            "<INSTANCENAME CLASSNAME=\"Kl_Program\"><KEYBINDING NAME=\"Key\"><KEYVALUE>%1%"
            "</KEYVALUE></KEYBINDING></INSTANCENAME></INSTANCEPATH>"
            "<INSTANCE CLASSNAME=\"Kl_Program\"><PROPERTY NAME=\"Version\" TYPE=\"string\">"
            "<VALUE>%REGDATA%</VALUE></PROPERTY></INSTANCE></VALUE.OBJECTWITHPATH>"
            "</RegWildcard></SCRIPT>\n";
  }
  file << "</UPLOADINFO>\n";
  return path;
}

double TimeNewIssue(const BenchFolder& folder, const QxStr& template_path) {
  const BuiltControl control;
  control->SetDataSpecFile(QxAnsiToBSTR(template_path).Get());
  control->SetDataDirectory(QxAnsiToBSTR(folder.Path("")).Get());
  // The control is made before the clock starts, so loading the DLL is not part of any round.
  return TimeBest(kRounds, [&] {
    Bstr id;
    if (FAILED(control->NewIssue(QxAnsiToBSTR("bench").Get(), id.Put()))) std::exit(2);
    control->DeleteXMLIssueId(id.Get());
  });
}

}  // namespace

int main() {
  CoInitialize(nullptr);
  const BenchFolder folder;
  WriteValues("Small", kSmallKeys);
  WriteValues("Large", kLargeKeys);

  const double base = TimeNewIssue(folder, WriteTemplate(folder, "base.xml", nullptr));
  // The small and large templates hold the base's node too, so subtracting its time leaves the
  // wildcard node's share: 0.5 s less a base of 0.1 s gives 0.4 s.
  const double small = TimeNewIssue(folder, WriteTemplate(folder, "small.xml", "Small")) - base;
  const double large = TimeNewIssue(folder, WriteTemplate(folder, "large.xml", "Large")) - base;
  // Walks the small tree alone, so it may be compared with the small scan but not with the large
  // one.
  const double bare = TimeBest(kRounds, [] { EnumerateValues("Small"); });
  std::printf(
      "NewIssue of one node %.3f s; RegWildcard over 10,000 values %.3f s, over 100,000 "
      "%.3f s; their bare enumeration %.3f s\n",
      base, small, large, bare);

  bool holds = ReportRatio("RegWildcard over 10,000 values / a bare enumeration", small / bare, 2);
  // The &= still calls ReportRatio after a first ratio over its limit, so both lines are printed
  // and either one can make the exit code 1.
  holds &= ReportRatio("RegWildcard over 100,000 / 10,000 values", large / small, 12);
  // Must come after the last measurement, since the scans and the enumeration read these keys.
  DeleteRegTree(HKEY_CURRENT_USER, kBenchKey);
  return holds ? 0 : 1;
}
