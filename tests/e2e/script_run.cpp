/*
 * Starts cscript in the background with its output and errors sent to a file, and keeps the
 * process handle to wait on the script or end it. What the script has said so far is read from
 * that file again at each look, so no pipe has to be drained while it runs.
 */
#include "tests/e2e/script_run.h"

#include "tests/support/child_process.h"
#include "tests/support/test.h"
#include "tests/support/test_folder.h"

namespace {

constexpr DWORD kPollMs = 1;

}  // namespace

ScriptRun::ScriptRun(const QxStr& output_path, const QxStr& source_path, const QxStr& arguments)
    : output_path_(output_path) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  // The handle must be inheritable for the child to write through it, and sharing lets the file be
  // read while the script still has it open.
  const UniqueHandle output(CreateFileA(output_path.c_str(), GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, CREATE_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = startup.hStdError = output.Get();
  QxStr command = QxStr::Format("\"%s\" //nologo \"%s\" %s", SystemProgram("cscript.exe").c_str(),
                                SourcePath(source_path).c_str(), arguments.c_str());
  PROCESS_INFORMATION process{};
  if (CreateProcessA(nullptr, command.GetBuffer(command.GetLength()), nullptr, nullptr, TRUE, 0,
                     nullptr, nullptr, &startup, &process)) {
    process_.Reset(process.hProcess);
    CloseHandle(process.hThread);
  }
}

ScriptRun::~ScriptRun() {
  if (process_ && WaitForSingleObject(process_.Get(), 0) != WAIT_OBJECT_0) Kill();
}

std::string ScriptRun::Output() const { return ReadFileBytes(output_path_); }

bool ScriptRun::WaitForStep(const char* step) const {
  for (DWORD waited = 0; waited < kDefaultTimeoutMs; waited += kPollMs) {
    if (Output().find(step) != std::string::npos) return true;
    // The wait is also the pause between looks. A script that has ended may have written the step
    // after the look above, so the file is read once more.
    if (WaitForSingleObject(process_.Get(), kPollMs) == WAIT_OBJECT_0) {
      return Output().find(step) != std::string::npos;
    }
  }
  return false;
}

bool ScriptRun::Kill() const {
  const bool killed = TerminateProcess(process_.Get(), 1) != FALSE;
  // TerminateProcess only starts the ending, so this waits until the process is gone.
  WaitForSingleObject(process_.Get(), kDefaultTimeoutMs);
  return killed;
}

std::optional<DWORD> ScriptRun::Wait(DWORD timeout_ms) const {
  if (WaitForSingleObject(process_.Get(), timeout_ms) != WAIT_OBJECT_0) return std::nullopt;
  DWORD code = 0;
  GetExitCodeProcess(process_.Get(), &code);
  return code;
}
