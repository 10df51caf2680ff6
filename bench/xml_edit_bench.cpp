// An edit session through the DLL on a large report, against a bare Expat pass over its file.
#include <expat.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "bench/bench.h"
#include "cross/util/com/bstr.h"

namespace {

constexpr int kLargeReport = 10000;
constexpr int kSmallReport = 1000;
constexpr int kRounds = 5;
constexpr int kLookUps = 20000;

std::string ReadWhole(const QxStr& path) {
  std::ifstream file(path.c_str(), std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

double BareExpatPass(const QxStr& path) {
  return TimeBest(kRounds, [&] {
    const std::string text = ReadWhole(path);
    const XML_Parser parser = XML_ParserCreate(nullptr);
    XML_Parse(parser, text.data(), static_cast<int>(text.size()), XML_TRUE);
    XML_ParserFree(parser);
  });
}

Bstr Text(const QxStr& text) { return QxAnsiToBSTR(text); }

// The average cost of one call, over look-ups spread across the report.
double AverageCall(const BuiltControl& control, const QxStr& path, int instances, bool update) {
  control->StartXMLIO(Text(path).Get());
  const Bstr key = Text("Property3");
  const double seconds = TimeBest(kRounds, [&] {
    for (int i = 0; i < kLookUps; ++i) {
      const int index = static_cast<int>((i * 7919LL) % instances);
      const Bstr section = Text(QxStr::Format("Class%02d", index % 40));
      const Bstr instance = Text(InstanceName(index));
      if (update) {
        long success = 0;
        control->UpdateXMLFile(section.Get(), instance.Get(), key.Get(), Text("new").Get(), nullptr,
                               &success);
      } else {
        Bstr value;
        control->GetXMLValue(section.Get(), instance.Get(), key.Get(), value.Put());
      }
    }
  });
  control->EndXMLIO();
  return seconds / kLookUps;
}

// In a process of its own, so that the peak belongs to the session alone.
int MeasureMemory(const QxStr& path) {
  const BuiltControl control;
  const std::size_t before = PeakMemory();
  control->StartXMLIO(Text(path).Get());
  long success = 0;
  control->UpdateXMLFile(Text("Class01").Get(), Text(InstanceName(1)).Get(),
                         Text("Property0").Get(), Text("changed").Get(), nullptr, &success);
  control->EndXMLIO();
  std::printf("%zu\n", PeakMemory() - before);
  return 0;
}

// None when the child gave no figure.
std::optional<std::size_t> RunMemoryChild(const QxStr& path) {
  QxStr program;
  program.ReleaseBuffer(GetModuleFileNameA(nullptr, program.GetBuffer(MAX_PATH), MAX_PATH));
  // The shell takes off one pair of quotation marks around the whole line.
  const QxStr command = QxStr::Format("\"\"%s\" memory \"%s\"\"", program.c_str(), path.c_str());
  FILE* child = _popen(command.c_str(), "r");
  if (!child) return std::nullopt;
  std::size_t growth = 0;
  const bool read = std::fscanf(child, "%zu", &growth) == 1;
  _pclose(child);
  return read ? std::optional(growth) : std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  CoInitialize(nullptr);
  if (argc == 3 && std::string(argv[1]) == "memory") return MeasureMemory(argv[2]);

  const BenchFolder folder;
  const QxStr large = folder.Path("large.xml");
  const QxStr small = folder.Path("small.xml");
  WriteReport(large, kLargeReport);
  WriteReport(small, kSmallReport);
  const std::size_t file_size = ReadWhole(large).size();

  const BuiltControl control;
  const double expat = BareExpatPass(large);
  const double start = TimeBest(kRounds, [&] { control->StartXMLIO(Text(large).Get()); });
  control->EndXMLIO();
  const double end = TimeBest(kRounds, [&] {
    control->StartXMLIO(Text(large).Get());
    long success = 0;
    control->UpdateXMLFile(Text("Class01").Get(), Text(InstanceName(1)).Get(),
                           Text("Property0").Get(), Text("changed").Get(), nullptr, &success);
  });
  const double end_only =
      TimeBest(kRounds,
               [&] {
                 control->StartXMLIO(Text(large).Get());
                 long success = 0;
                 control->UpdateXMLFile(Text("Class01").Get(), Text(InstanceName(1)).Get(),
                                        Text("Property0").Get(), Text("changed").Get(), nullptr,
                                        &success);
                 control->EndXMLIO();
               }) -
      end;

  bool holds = true;
  std::printf("report of %d instances of %d properties, %zu bytes\n", kLargeReport,
              kReportProperties, file_size);
  holds &= ReportRatio("StartXMLIO / bare Expat pass", start / expat, 3);
  holds &= ReportRatio("EndXMLIO after a change / bare Expat pass", end_only / expat, 2);
  if (const std::optional<std::size_t> growth = RunMemoryChild(large)) {
    holds &= ReportRatio("peak memory of both / file size", double(*growth) / double(file_size), 5);
  } else {
    std::printf("peak memory of both / file size: could not be measured\n");
    holds = false;
  }
  holds &= ReportRatio("GetXMLValue, 10,000 / 1,000 instances",
                       AverageCall(control, large, kLargeReport, false) /
                           AverageCall(control, small, kSmallReport, false),
                       2);
  holds &= ReportRatio("UpdateXMLFile, 10,000 / 1,000 instances",
                       AverageCall(control, large, kLargeReport, true) /
                           AverageCall(control, small, kSmallReport, true),
                       2);
  return holds ? 0 : 1;
}
