#include "tests/support/unix_command.h"

#include "tests/support/test.h"
#include "tests/support/test_folder.h"

namespace {

constexpr DWORD kPollInterval = 50;
constexpr DWORD kTimeout = 60000;

}  // namespace

std::string UnixPath(const QxStr& path) {
  using GetUnixName = char* CDECL(const WCHAR*);
  const auto get_unix_name = reinterpret_cast<GetUnixName*>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
  if (!get_unix_name) return {};
  const std::wstring wide(path.View().begin(), path.View().end());
  char* name = get_unix_name(wide.c_str());
  if (!name) return {};
  std::string unix_path(name);
  HeapFree(GetProcessHeap(), 0, name);
  return unix_path;
}

// Wine starts a Linux program but hands out no handle to wait on, so the command writes its status
// to a file as its last act, and the test waits for that file.
std::optional<int> RunUnixCommand(const QxStr& folder, const std::string& command) {
  const QxStr status_file = folder + "exit-status";
  DeleteFileA(status_file.c_str());
  std::string line = "/bin/sh -c \"cd '" + UnixPath(folder) + "' && { " + command +
                     "; } >/dev/null 2>&1; echo $? >exit-status.part && mv exit-status.part "
                     "exit-status\"";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process)) {
    return std::nullopt;
  }
  if (process.hProcess) CloseHandle(process.hProcess);
  if (process.hThread) CloseHandle(process.hThread);
  for (DWORD waited = 0; waited < kTimeout; waited += kPollInterval) {
    const std::string status = ReadFileBytes(status_file);
    if (!status.empty()) {
      DeleteFileA(status_file.c_str());
      return std::stoi(status);
    }
    Sleep(kPollInterval);
  }
  return std::nullopt;
}
