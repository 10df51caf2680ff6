// What every benchmark shares: a clock, the process's peak memory, the built DLL's control, and
// one line for each figure beside its floor.
#pragma once

#include "cross/util/base/win32.h"

#include <functional>
#include <string>

#include "cross/util/base/dynamic_library.h"
#include "cross/util/com/com_ptr.h"
#include "cross/util/text/qx_str.h"
#include "resources/qxmirel.h"

// The shortest of `rounds` runs, in seconds: the least disturbed one.
double TimeBest(int rounds, const std::function<void()>& work);

// The most memory the process has used so far, in bytes: private memory or working set, whichever
// is larger, since which of them Windows counts as the peak differs between versions.
std::size_t PeakMemory();

// The control of the DLL beside the benchmark, loaded as COM loads it.
class BuiltControl {
 public:
  BuiltControl();
  IZkcCaseloomCtl* operator->() const { return control_.Get(); }

 private:
  DynamicLibrary module_;
  ComPtr<IZkcCaseloomCtl> control_;
};

// A folder of the benchmark's own, removed afterwards.
class BenchFolder {
 public:
  BenchFolder();
  BenchFolder(const BenchFolder&) = delete;
  ~BenchFolder();
  QxStr Path(const QxStr& name) const { return root_ + name; }

 private:
  QxStr root_;
};

// A data specification of the nodes under its root, written to the folder under that name.
QxStr WriteTemplate(const BenchFolder& folder, const char* name, const std::string& nodes);
// The shortest of `rounds` runs of NewIssue on the template, each issue deleted after its run.
double TimeNewIssue(const BenchFolder& folder, const QxStr& template_path, int rounds);

// A report of `instances` instances of eight properties each, in 40 classes; exits on failure.
inline constexpr int kReportProperties = 8;
QxStr InstanceName(int index);
void WriteReport(const QxStr& path, int instances);

// Prints "name: value, at most limit" and whether it holds; false when it doesn't.
bool ReportRatio(const char* name, double value, double limit);
