#include "cross/util/system/execute_command.h"

#include <string>

#include "cross/util/base/handle.h"
#include "cross/util/diagnostics/errors.h"
#include "cross/util/diagnostics/trace.h"
#include "cross/util/system/process_launch.h"

namespace {

// Only one child at a time may be created while inheritable handles are about, or a child would
// inherit another run's output files.
CriticalSection& CommandLock() {
  static CriticalSection lock;
  return lock;
}

UniqueHandle CreateOutputFile(const char* label, const QxStr& path) {
  if (path.IsEmpty()) return {};
  QxTrace::TraceWarning(kTraceErrors, "%s: %s", label, path.c_str());
  UniqueHandle file(CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) {
    QxRaiseLastError();
    return {};
  }
  SetHandleInformation(file.Get(), HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  return file;
}

void DispatchPendingMessages() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

DWORD WaitPumpingMessages(HANDLE process) {
  while (MsgWaitForMultipleObjects(1, &process, FALSE, INFINITE, QS_ALLINPUT) ==
         WAIT_OBJECT_0 + 1) {
    DispatchPendingMessages();
  }
  DWORD exit_code = 0;
  GetExitCodeProcess(process, &exit_code);
  return exit_code;
}

}  // namespace

std::optional<DWORD> VntlExecuteCommand(const QxStr& command_line, const CommandOptions& options) {
  QxTrace::TraceWarning(kTraceErrors, "Inside VntlExecuteCommand %lu", GetCurrentThreadId());
  if (command_line.IsEmpty()) return std::nullopt;
  const bool wait = QwRunWaits(options.flags);

  PROCESS_INFORMATION process = {};
  bool created = false;
  {
    QwScopedLock lock(CommandLock());
    UniqueHandle output;
    UniqueHandle error;
    if (wait) {
      output = CreateOutputFile("stdout", options.output_file);
      error = CreateOutputFile("stderr", options.error_file);
    }
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_FORCEOFFFEEDBACK;
    const bool redirect = output && error;
    if (redirect) {
      startup.dwFlags |= STARTF_USESTDHANDLES;
      startup.hStdInput = nullptr;
      startup.hStdOutput = output.Get();
      startup.hStdError = error.Get();
    }
    if (options.flags & (kRunMinimized | kRunHidden)) {
      startup.dwFlags |= STARTF_USESHOWWINDOW;
      startup.wShowWindow = (options.flags & kRunHidden) ? SW_HIDE : SW_MINIMIZE;
    }
    // CreateProcess may write into the command line.
    std::string line(command_line.View());
    created = CreateProcessVariantWrapper(
        nullptr, line.data(), nullptr, nullptr, redirect, NORMAL_PRIORITY_CLASS,
        options.directory.IsEmpty() ? nullptr : options.directory.c_str(), &startup, &process,
        options.flags);
    for (const UniqueHandle* file : {&output, &error}) {
      if (*file) SetHandleInformation(file->Get(), HANDLE_FLAG_INHERIT, 0);
    }
    lock.unlock();
  }
  if (!created) {
    // CreateProcessVariantWrapper has reported why.
    return std::nullopt;
  }
  const UniqueHandle thread(process.hThread);
  const UniqueHandle child(process.hProcess);
  return wait ? WaitPumpingMessages(child.Get()) : 0;
}
