#include "cross/util/system/process_list.h"

#include <psapi.h>
#include <tlhelp32.h>

#include <vector>

#include "cross/util/base/dynamic_library.h"
#include "cross/util/base/handle.h"
#include "cross/util/diagnostics/trace.h"
#include "cross/util/system/os_version.h"
#include "cross/util/text/string_util.h"

namespace {

constexpr std::size_t kProcessIdBytes = 4096;
constexpr std::string_view kExplorerFile = "EXPLORER.EXE";

struct ToolhelpCalls {
  decltype(CreateToolhelp32Snapshot)* create_snapshot = nullptr;
  decltype(Process32First)* first = nullptr;
  decltype(Process32Next)* next = nullptr;
};

struct PsapiCalls {
  decltype(EnumProcesses)* enum_processes = nullptr;
  decltype(EnumProcessModules)* enum_modules = nullptr;
  decltype(GetModuleFileNameExA)* get_file_name = nullptr;
};

// Bound once, and safely so from two threads; the libraries stay loaded for the process.
const ToolhelpCalls& GetToolhelpCalls() {
  static const ToolhelpCalls calls = [] {
    static const DynamicLibrary kernel = DynamicLibrary::LoadSystem("KERNEL32.DLL");
    ToolhelpCalls bound;
    kernel.Bind(bound.create_snapshot, "CreateToolhelp32Snapshot");
    kernel.Bind(bound.first, "Process32First");
    kernel.Bind(bound.next, "Process32Next");
    return bound;
  }();
  return calls;
}

const PsapiCalls& GetPsapiCalls() {
  static const PsapiCalls calls = [] {
    static const DynamicLibrary psapi = DynamicLibrary::LoadSystem("PSAPI.DLL");
    PsapiCalls bound;
    psapi.Bind(bound.enum_processes, "EnumProcesses");
    psapi.Bind(bound.enum_modules, "EnumProcessModules");
    psapi.Bind(bound.get_file_name, "GetModuleFileNameExA");
    return bound;
  }();
  return calls;
}

std::optional<QxStrSet> ListWithToolhelp() {
  const ToolhelpCalls& calls = GetToolhelpCalls();
  if (!calls.create_snapshot || !calls.first || !calls.next) return std::nullopt;
  const UniqueHandle snapshot(calls.create_snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot) return std::nullopt;
  QxStrSet processes;
  PROCESSENTRY32 entry = {};
  entry.dwSize = sizeof entry;
  for (BOOL more = calls.first(snapshot.Get(), &entry); more;
       more = calls.next(snapshot.Get(), &entry)) {
    const QxStr text = QxStr::Format("%s (%lu)", entry.szExeFile, entry.th32ProcessID);
    QxTrace::TraceDetail(kTraceErrors, "Proc=%s\n", text.c_str());
    processes.Add(text);
  }
  return processes;
}

std::optional<QxStrSet> ListWithPsapi() {
  const PsapiCalls& calls = GetPsapiCalls();
  if (!calls.enum_processes || !calls.enum_modules || !calls.get_file_name) return std::nullopt;
  std::vector<DWORD> ids(kProcessIdBytes / sizeof(DWORD));
  DWORD filled = 0;
  if (!calls.enum_processes(ids.data(), kProcessIdBytes, &filled)) return std::nullopt;
  ids.resize(filled / sizeof(DWORD));
  QxStrSet processes;
  for (const DWORD id : ids) {
    const UniqueHandle process(OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, id));
    if (!process) continue;
    HMODULE module = nullptr;
    DWORD needed = 0;
    char path[MAX_PATH + 1] = {};
    if (calls.enum_modules(process.Get(), &module, sizeof module, &needed)) {
      calls.get_file_name(process.Get(), module, path, sizeof path);
    }
    processes.Add(QxStr::Format("%s(%d)", path, static_cast<int>(id)));
  }
  return processes;
}

}  // namespace

std::optional<QxStrSet> QwGetProcessList() {
  static const bool nt = QwIsNT();
  return QwGetProcessList(nt ? ProcessListWay::kPsapi : ProcessListWay::kToolhelp);
}

std::optional<QxStrSet> QwGetProcessList(ProcessListWay way) {
  return way == ProcessListWay::kPsapi ? ListWithPsapi() : ListWithToolhelp();
}

std::optional<DWORD> QwFindExplorerProcessId(const QxStrSet& processes) {
  for (const QxStr& entry : processes) {
    QxTrace::TraceDetail(kTraceErrors, "QwGetExplorerProcessId:ps=%s\n", entry.c_str());
    const std::size_t backslash = entry.ReverseFind('\\');
    QxStr file = backslash == kNotFound ? entry : entry.Slice(backslash + 1, entry.GetLength());
    if (!QwStrStartsWith(file.MakeUpper(), kExplorerFile, Case::kMatch)) continue;
    QxTrace::TraceError(kTraceErrors, "%s\n", entry.c_str());
    const std::size_t open = entry.ReverseFind('(');
    if (open == kNotFound) continue;
    return static_cast<DWORD>(ParseLong(entry.View().substr(open + 1)));
  }
  return std::nullopt;
}

std::optional<DWORD> QwGetExplorerProcessId() {
  QxTrace::TraceDetail(kTraceErrors, "QwGetExplorerProcessId\n");
  const std::optional<QxStrSet> processes = QwGetProcessList();
  return processes ? QwFindExplorerProcessId(*processes) : std::nullopt;
}
