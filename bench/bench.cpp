/*
 * Times work with the performance counter and drives the control of the qxmirel.dll that lies
 * beside the executable, so that a benchmark measures the built DLL. TimeNewIssue joins the parts:
 * it makes one control, points it at a template and a folder, and hands TimeBest a NewIssue that
 * is deleted again. Templates are written below a BenchFolder, which must outlive the use of its
 * paths. A control that can't be created, a failed NewIssue or an unwritten report ends the
 * process with code 2.
 */
#include "bench/bench.h"

#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "cross/util/com/bstr.h"
#include "cross/util/com/worker_thread.h"
#include "cross/util/text/converted_text.h"
#include "report/issue_file_writer.h"

double TimeBest(int rounds, const std::function<void()>& work) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  double best = 0;
  for (int round = 0; round < rounds; ++round) {
    LARGE_INTEGER start, end;
    QueryPerformanceCounter(&start);
    work();
    QueryPerformanceCounter(&end);
    const double seconds = double(end.QuadPart - start.QuadPart) / double(frequency.QuadPart);
    // The first round replaces the starting 0, which no later time could beat: 0.5, 0.3 and 0.4 s
    // give 0.3. Without rounds the result stays 0.
    if (round == 0 || seconds < best) best = seconds;
  }
  return best;
}

std::size_t PeakMemory() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
  return std::max(counters.PeakPagefileUsage, counters.PeakWorkingSetSize);
}

BuiltControl::BuiltControl() {
  QxStr path;
  path.ReleaseBuffer(GetModuleFileNameA(nullptr, path.GetBuffer(MAX_PATH), MAX_PATH));
  // The + 1 keeps the backslash, so C:\b\x.exe becomes C:\b\qxmirel.dll.
  module_ =
      DynamicLibrary::Load((path.Slice(0, path.ReverseFind('\\') + 1) + "qxmirel.dll").c_str());
  decltype(DllGetClassObject)* get_class_object = nullptr;
  ComPtr<IClassFactory> factory;
  // Asking the DLL for its class factory directly needs no registration of the class.
  if (module_.Bind(get_class_object, "DllGetClassObject")) {
    get_class_object(__uuidof(QxCaseloom), IID_IClassFactory, factory.PutVoid());
  }
  if (factory) factory->CreateInstance(nullptr, __uuidof(IZkcCaseloomCtl), control_.PutVoid());
  if (!control_) {
    std::fprintf(stderr, "cannot create the control of %s\n", path.c_str());
    std::exit(2);
  }
}

BenchFolder::BenchFolder() {
  // The process id, in hexadecimal, keeps benchmarks that run at once apart: process 4660 gets
  // C:\bench\1234\.
  root_ = QxStr::Format("C:\\bench\\%lx\\", GetCurrentProcessId());
  std::filesystem::create_directories(QwConvertedText::WideFromAnsi(root_));
}

BenchFolder::~BenchFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(QwConvertedText::WideFromAnsi(root_), ignored);
}

QxStr WriteTemplate(const BenchFolder& folder, const char* name, const std::string& nodes) {
  const QxStr path = folder.Path(name);
  // The unnamed stream closes at the end of this statement, so the file is complete before its
  // path is returned.
  std::ofstream(path.c_str(), std::ios::binary)
      << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<UPLOADINFO>\n"
      << nodes << "</UPLOADINFO>\n";
  return path;
}

double TimeNewIssue(const BenchFolder& folder, const QxStr& template_path, int rounds) {
  const BuiltControl control;
  control->SetDataSpecFile(QxAnsiToBSTR(template_path).Get());
  control->SetDataDirectory(QxAnsiToBSTR(folder.Path("")).Get());
  return TimeBest(rounds, [&] {
    Bstr id;
    if (FAILED(control->NewIssue(QxAnsiToBSTR("bench").Get(), id.Put()))) std::exit(2);
    // The deletion is inside the timed work and counts in each figure.
    control->DeleteXMLIssueId(id.Get());
  });
}

QxStr InstanceName(int index) { return QxStr::Format("Instance%05d", index); }

void WriteReport(const QxStr& path, int instances) {
  QxIssueDocument document;
  document.userName = "bench";
  for (int i = 0; i < instances; ++i) {
    auto instance = std::make_unique<QxCimInstance>();
    instance->host = "bench.example";
    instance->namespaces = {"root", "dorvane"};
    // Instances 3 and 43 share Class03 and differ in their key value.
    instance->className = instance->instanceClassName = QxStr::Format("Class%02d", i % 40);
    instance->keyName = instance->className + "_Binding";
    instance->keyValue = InstanceName(i);
    for (int p = 0; p < kReportProperties; ++p) {
      instance->AddProperty(
          std::make_unique<QxCimProperty>(QxStr::Format("Property%d", p), "string",
                                          QxStr::Format("value %d of instance %d", p, i)));
    }
    document.AddInstance(std::move(instance));
  }
  if (!QxWriteIssueFile(path, document)) std::exit(2);
}

bool ReportRatio(const char* name, double value, double limit) {
  const bool holds = value <= limit;
  std::printf("%-52s %8.2f  at most %6.2f  %s\n", name, value, limit, holds ? "ok" : "OVER");
  return holds;
}
