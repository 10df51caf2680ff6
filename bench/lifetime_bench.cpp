// A control's whole life, many times over in one process: made, a new issue, an edit session,
// an upload, released. What the process holds after the warm-up may not grow with the rounds.
#include "cross/util/base/win32.h"

#include <psapi.h>
#include <winternl.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench.h"
#include "cross/util/base/handle.h"
#include "cross/util/com/bstr.h"
#include "cross/util/text/converted_text.h"
#include "tests/support/http_server.h"

namespace {

constexpr int kWarmUpRounds = 50;
constexpr int kRounds = 500;
constexpr int kUnloadWarmUpRounds = 20;
constexpr int kUnloadRounds = 100;

// Whatever a round leaves behind is counted 450 times over, so these are far below one round's
// worth times the rounds, and far above what lazily made once-per-process state takes. The peak
// moves with the largest round, and under an emulator with the code that it has translated, so it
// is given more room than the memory in use.
constexpr double kMaxMemoryGrowthKb = 512;
constexpr double kMaxPeakGrowthKb = 2048;
constexpr double kMaxHandleGrowth = 4;

constexpr char kTemplate[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<UPLOADINFO>\n"
    "<SCRIPT><CLASS CLASSNAME=\"Machine\">SELECT HostName"
    "<PROPERTY PROPNAME=\"Os\">OSName</PROPERTY></CLASS></SCRIPT>\n"
    "</UPLOADINFO>\n";

// The system's list of every open handle, which answers where the process's own count is always 0.
constexpr ULONG kSystemHandleInformation = 16;
constexpr NTSTATUS kInfoLengthMismatch = static_cast<NTSTATUS>(0xC0000004L);

struct SystemHandleEntry {
  ULONG process_id;
  UCHAR object_type;
  UCHAR flags;
  USHORT handle;
  PVOID object;
  ACCESS_MASK access;
};

struct SystemHandleList {
  ULONG count;
  SystemHandleEntry entries[1];
};

// The handles that this process has open; none when the system won't list them.
std::optional<int> ListOwnHandles() {
  static const DynamicLibrary ntdll = DynamicLibrary::LoadSystem("ntdll.dll");
  const auto query = ntdll.Find<decltype(NtQuerySystemInformation)>("NtQuerySystemInformation");
  if (!query) return std::nullopt;
  std::vector<char> buffer(1 << 16);
  NTSTATUS status;
  while ((status = query(static_cast<SYSTEM_INFORMATION_CLASS>(kSystemHandleInformation),
                         buffer.data(), static_cast<ULONG>(buffer.size()), nullptr)) ==
         kInfoLengthMismatch) {
    buffer.resize(buffer.size() * 2);
  }
  if (status != 0) return std::nullopt;
  const auto& list = *reinterpret_cast<const SystemHandleList*>(buffer.data());
  int own = 0;
  for (ULONG i = 0; i < list.count; ++i) own += list.entries[i].process_id == GetCurrentProcessId();
  return own;
}

// The same, once the count is seen to follow a handle that this process opens and closes.
std::optional<int> CountOwnHandles() {
  static const bool follows = [] {
    const std::optional<int> before = ListOwnHandles();
    const UniqueHandle event(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    const std::optional<int> during = ListOwnHandles();
    return before && during && *during == *before + 1;
  }();
  return follows ? ListOwnHandles() : std::nullopt;
}

struct FolderContents {
  int files = 0;
  std::uintmax_t bytes = 0;
};

// Every file below the folder; those whose names `kept` holds are counted apart.
FolderContents CountFiles(const QxStr& folder, const std::set<std::wstring>& kept = {},
                          int* kept_files = nullptr) {
  FolderContents contents;
  std::error_code error;
  std::filesystem::recursive_directory_iterator entries(
      QwConvertedText::WideFromAnsi(folder),
      std::filesystem::directory_options::skip_permission_denied, error);
  if (error) {
    std::fprintf(stderr, "cannot list %s\n", folder.c_str());
    std::exit(2);
  }
  for (const auto& entry : entries) {
    if (!entry.is_regular_file(error)) continue;
    if (kept.contains(entry.path().filename().wstring())) {
      if (kept_files) ++*kept_files;
      continue;
    }
    ++contents.files;
    contents.bytes += entry.file_size(error);
  }
  return contents;
}

// The committed memory that belongs to this process alone: its heaps, stacks and private
// mappings, but not the images and files that it maps, which the system may share.
std::size_t PrivateMemory() {
  std::size_t total = 0;
  MEMORY_BASIC_INFORMATION region;
  for (const char* address = nullptr;
       VirtualQuery(address, &region, sizeof region) == sizeof region;
       address = static_cast<const char*>(region.BaseAddress) + region.RegionSize) {
    if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE) total += region.RegionSize;
  }
  return total;
}

struct Snapshot {
  std::size_t private_bytes = 0;
  std::size_t counted_private_bytes = 0;
  std::size_t peak = 0;
  std::optional<int> handles;
  DWORD gdi_objects = 0;
  DWORD user_objects = 0;
  FolderContents temporary;
  FolderContents data;
  int kept_issues = 0;
};

QxStr TemporaryFolder() {
  char path[MAX_PATH];
  const DWORD length = GetTempPathA(MAX_PATH, path);
  return QxStr(path, length);
}

Snapshot Take(const QxStr& data_folder, const std::set<std::wstring>& issues) {
  Snapshot snapshot;
  snapshot.private_bytes = PrivateMemory();
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
  snapshot.counted_private_bytes = counters.PagefileUsage;
  snapshot.peak = PeakMemory();
  snapshot.handles = CountOwnHandles();
  snapshot.gdi_objects = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
  snapshot.user_objects = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
  snapshot.temporary = CountFiles(TemporaryFolder());
  snapshot.data = CountFiles(data_folder, issues, &snapshot.kept_issues);
  return snapshot;
}

void Check(HRESULT result, const char* call, int round) {
  if (SUCCEEDED(result)) return;
  std::fprintf(stderr, "round %d: %s failed with %08lx\n", round, call, result);
  std::exit(2);
}

struct Bench {
  const TestHttpServer& server;
  QxStr data_folder;
  QxStr template_path;
  std::set<std::wstring> issues;  // the names of the cabinets that the issues stay in
};

// One life of a control.
void RunRound(Bench& bench, int round) {
  const BuiltControl control;
  Check(control->SetCurrentServer(QxAnsiToBSTR(bench.server.HttpUrl("/files/")).Get()),
        "SetCurrentServer", round);
  Check(control->SetDataDirectory(QxAnsiToBSTR(bench.data_folder).Get()), "SetDataDirectory",
        round);
  Check(control->SetDataSpecFile(QxAnsiToBSTR(bench.template_path).Get()), "SetDataSpecFile",
        round);
  Bstr id;
  Check(control->NewIssue(QxAnsiToBSTR("Made by a benchmark").Get(), id.Put()), "NewIssue", round);
  Bstr path;
  Check(control->GetIssueFile(id.Get(), path.Put()), "GetIssueFile", round);
  Check(control->StartXMLIO(path.Get()), "StartXMLIO", round);
  long updated = 0;
  Check(control->UpdateXMLFile(QxAnsiToBSTR("Notes").Get(), QxAnsiToBSTR("User").Get(),
                               QxAnsiToBSTR("Round").Get(),
                               QxAnsiToBSTR(QxStr::Format("%d", round)).Get(), nullptr, &updated),
        "UpdateXMLFile", round);
  Check(control->EndXMLIO(), "EndXMLIO", round);
  VARIANT_BOOL sent = VARIANT_FALSE;
  Check(control->SubmitIssue(id.Get(), nullptr, &sent), "SubmitIssue", round);
  if (sent != VARIANT_TRUE) Check(E_FAIL, "SubmitIssue", round);
  bench.issues.insert(std::wstring(id.Get()) + L".cab");
  // What the server received is its own.
  DeleteFileA(bench.server.Files(QxStr("issue\\") + QxBSTRToAnsi(id.Get()) + ".cab").c_str());
}

// The state after the warm-up and after the last round.
std::pair<Snapshot, Snapshot> RunRounds(Bench& bench, int rounds, int warm_up_rounds) {
  Snapshot warm;
  for (int round = 1; round <= rounds; ++round) {
    RunRound(bench, round);
    if (round == warm_up_rounds) warm = Take(bench.data_folder, bench.issues);
  }
  return {warm, Take(bench.data_folder, bench.issues)};
}

bool ReportGrowth(const char* name, double before, double after, double limit) {
  std::printf("  %s: %.0f after the warm-up, %.0f at the end\n", name, before, after);
  return ReportRatio((std::string("  growth of ") + name).c_str(), after - before, limit);
}

bool ReportFlat(const Snapshot& warm, const Snapshot& end, int kept_issues) {
  bool holds = ReportGrowth("private memory, KB", double(warm.private_bytes) / 1024,
                            double(end.private_bytes) / 1024, kMaxMemoryGrowthKb);
  holds &= ReportGrowth("private memory as the system counts it, KB",
                        double(warm.counted_private_bytes) / 1024,
                        double(end.counted_private_bytes) / 1024, kMaxMemoryGrowthKb);
  holds &= ReportGrowth("peak memory, KB", double(warm.peak) / 1024, double(end.peak) / 1024,
                        kMaxPeakGrowthKb);
  if (warm.handles && end.handles) {
    holds &= ReportGrowth("open handles", *warm.handles, *end.handles, kMaxHandleGrowth);
  } else {
    std::printf("  open handles: the system does not list them\n");
    holds = false;
  }
  // Wine counts no GDI or USER objects, so these hold there whatever the control does.
  holds &= ReportGrowth("GDI objects", warm.gdi_objects, end.gdi_objects, 0);
  holds &= ReportGrowth("USER objects", warm.user_objects, end.user_objects, 0);
  holds &=
      ReportGrowth("files in the temporary folder", warm.temporary.files, end.temporary.files, 0);
  holds &= ReportGrowth("bytes in the temporary folder", double(warm.temporary.bytes),
                        double(end.temporary.bytes), 0);
  holds &= ReportGrowth("other files in the data folder", warm.data.files, end.data.files, 0);
  // Each issue stays on this machine as its cabinet, and as nothing else.
  std::printf("  issue cabinets kept in the data folder: %d of %d issues\n", end.kept_issues,
              kept_issues);
  return holds && end.kept_issues == kept_issues;
}

}  // namespace

int main() {
  CoInitialize(nullptr);
  const TestHttpServer server;
  CreateDirectoryA(server.Files("issue").c_str(), nullptr);
  const BenchFolder folder;
  Bench bench{server, folder.Path("data\\"), folder.Path("template.xml"), {}};
  CreateDirectoryA(bench.data_folder.c_str(), nullptr);
  std::ofstream(bench.template_path.c_str(), std::ios::binary) << kTemplate;

  bool holds = true;
  {
    // COM keeps the DLL loaded from one control to the next until the host asks it to let go.
    const DynamicLibrary kept = DynamicLibrary::Load("qxmirel.dll");
    if (!kept) return 2;
    const auto [warm, end] = RunRounds(bench, kRounds, kWarmUpRounds);
    std::printf("%d controls made, used and released, measured after the %dth and the last\n",
                kRounds, kWarmUpRounds);
    holds &= ReportFlat(warm, end, kRounds);
  }
  {
    // As when the host frees unused libraries between controls. The toolchain's static thread
    // library keeps two handles and some memory for the loading thread, which it never frees when
    // the DLL goes, and so does a DLL of this toolchain with nothing in it; Wine's print spooler
    // keeps a mutex each time it is loaded. That is a cost of each load, not of a control, so it
    // is shown and not held to the limits.
    const auto [warm, end] = RunRounds(bench, kUnloadRounds, kUnloadWarmUpRounds);
    const double loads = kUnloadRounds - kUnloadWarmUpRounds;
    std::printf("%d more, the DLL loaded and freed for each, after the %dth and the last:\n",
                kUnloadRounds, kUnloadWarmUpRounds);
    if (warm.handles && end.handles) {
      std::printf("  handles kept by each load: %.2f\n", (*end.handles - *warm.handles) / loads);
    }
    std::printf("  private memory kept by each load, KB: %.1f\n",
                (double(end.private_bytes) - double(warm.private_bytes)) / 1024 / loads);
  }
  return holds ? 0 : 1;
}
