#include "collect/machine/job.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "collect/machine/command_quote.h"
#include "cross/util/diagnostics/errors.h"
#include "cross/util/diagnostics/trace.h"
#include "cross/util/files/file_reading.h"
#include "cross/util/files/file_utils.h"
#include "cross/util/folders/product_dirs.h"
#include "cross/util/folders/temp_file.h"
#include "cross/util/paths/path.h"
#include "cross/util/repair/repair_job.h"
#include "cross/util/system/execute_command.h"
#include "cross/util/system/run_flags.h"
#include "cross/util/textfiles/text_file.h"

namespace {

constexpr char kBinDirectory[] = "DirBin";
constexpr char kLogsDirectory[] = "DirLogs";
constexpr char kPathVariable[] = "path";
constexpr char kStdoutExtension[] = "out";
constexpr char kStderrExtension[] = "err";
constexpr char kNtInterpreter[] = "cmd.exe";
constexpr char kDosInterpreter[] = "command.com";
constexpr DWORD kServiceRoutes = kJobServiceFirst | kJobServiceInConsole;

std::atomic_flag path_extended = ATOMIC_FLAG_INIT;

// By its full path: a bare name would be looked for in the host's working folder first.
QxStr InterpreterPath(Platform platform) {
  char folder[MAX_PATH] = {};
  const UINT length = platform == Platform::kNt ? GetSystemDirectoryA(folder, MAX_PATH)
                                                : GetWindowsDirectoryA(folder, MAX_PATH);
  const QxStr path = QwPathAddBackslash(QxStr(folder, length < MAX_PATH ? length : 0)) +
                     (platform == Platform::kNt ? kNtInterpreter : kDosInterpreter);
  return FindChar(path, ' ') == kNotFound ? path : "\"" + path + "\"";
}

}  // namespace

DWORD QxJobRunFlags(DWORD options, DWORD console_session, bool shell) {
  DWORD flags = 0;
  if (options & kJobNoWait) flags |= kRunNoWait;
  if (options & kJobMinimized) flags |= kRunMinimized;
  if (options & kJobHidden) flags |= kRunHidden;
  if (!(options & kServiceRoutes)) {
    if (options & kJobConsoleSession) flags |= kRunConsoleSession;
  } else {
    flags |= kRunAsConsoleUser;
    if ((options & kJobServiceInConsole) || (console_session & 1)) flags |= kRunConsoleSession;
  }
  if (shell) flags |= kRunHidden;
  return flags;
}

std::optional<QxStr> QxJobCommandLine(const QxStr& command, const QxStr& argument, bool shell,
                                      Platform platform) {
  QxStr line = command;
  if (shell) {
    line = InterpreterPath(platform) + " /c " + command;
  }
  if (argument.IsEmpty()) return line;
  const std::optional<QxStr> quoted =
      QxQuote(argument, shell ? CommandReader::kShell : CommandReader::kProgram);
  if (!quoted) return std::nullopt;
  return line + ' ' + *quoted;
}

QxJob::QxJob() {
  if (path_extended.test_and_set()) return;
  QxStr directory;
  // An unresolved directory adds an empty entry, which finds nothing.
  QwGetDir(kBinDirectory, directory);
  QxAppendToPath(directory);
}

const QxStr& QxJob::GetStdoutFile() {
  if (stdout_file_.IsEmpty()) stdout_file_ = MakeLogName(kStdoutExtension);
  return stdout_file_;
}

const QxStr& QxJob::GetStderrFile() {
  if (stderr_file_.IsEmpty()) stderr_file_ = MakeLogName(kStderrExtension);
  return stderr_file_;
}

QxStr QxJob::MakeLogName(const char* extension) {
  QxStr directory;
  if (!QwGetDir(kLogsDirectory, directory, /*create=*/true)) directory = QwGetTempRoot();
  if (!log_name_.IsEmpty()) {
    return QxStr::Format("%s%s.%s", directory.c_str(), log_name_.c_str(), extension);
  }
  char name[MAX_PATH + 1] = {};
  if (!GetTempFileNameA(directory.c_str(), extension, 0, name)) return {};
  return QxStr(name);
}

void QxJob::DeleteCaptureFiles() const {
  for (const QxStr* file : {&stdout_file_, &stderr_file_}) {
    if (!file->IsEmpty()) QwDeleteFile(*file);
  }
}

void QxJob::DeleteEmptyCaptureFiles() const {
  for (const QxStr* file : {&stdout_file_, &stderr_file_}) {
    if (!file->IsEmpty() && QxIsFileEmpty(file)) QwDeleteFile(*file);
  }
}

bool QxJob::Run(DWORD /*reserved*/, DWORD console_session, bool capture_stdout,
                bool capture_stderr) {
  if (command_.IsEmpty()) return true;
  const std::optional<QxStr> command_line =
      QxJobCommandLine(command_, argument_, shell_mode_, CachedOsVersion().platform);
  if (!command_line) return false;

  // A stream that is not captured goes to no file.
  QxStr output_file;
  QxStr error_file;
  if (capture_stdout) {
    output_file = GetStdoutFile();
    QxTrace::TraceWarning(kTraceErrors, "stdout: %s", output_file.c_str());
  }
  if (capture_stderr) {
    error_file = GetStderrFile();
    QxTrace::TraceWarning(kTraceErrors, "stderr: %s", error_file.c_str());
  }
  exit_code_ = 0;
  not_waited_ = (options_ & kJobNoWait) != 0;
  const DWORD run_flags = QxJobRunFlags(options_, console_session, shell_mode_);

  const ErrorMark mark;
  const std::optional<DWORD> exit_code =
      Start({*command_line, output_file, error_file, working_directory_, run_flags});
  if (exit_code) {
    exit_code_ = not_waited_ ? not_waited_exit_code_ : *exit_code;
  } else if (!mark.HasNewErrors()) {
    QxRaiseLastError();
  }
  if (!keep_capture_files_) DeleteCaptureFiles();
  DeleteEmptyCaptureFiles();
  return exit_code.has_value();
}

std::optional<DWORD> QxJob::Start(const QwRepairRunArguments& run) const {
  // When the service is missing, refuses or loses the job, the command still runs here, and only
  // that run's failure counts.
  if (options_ & kServiceRoutes) {
    const ErrorMark mark;
    if (const std::optional<DWORD> exit_code = QwRepairJob().Run(run)) return exit_code;
    mark.DiscardNewErrors();
  }
  return VntlExecuteCommand(run.command_line,
                            {run.output_file, run.error_file, run.working_directory, run.flags});
}

bool QxIsFileEmpty(const QxStr* path) {
  if (!path || path->IsEmpty()) return false;
  const UniqueFile file = QwOpenStreamForReading(*path, ReadSharing::kWithWriters);
  return file && std::fgetc(file.Get()) == EOF;
}

void QxAppendToPath(const QxStr& directory) {
  const char* const current = std::getenv(kPathVariable);
  const QxStr setting =
      QxStr::Format("%s=%s;%s", kPathVariable, current ? current : "", directory.c_str());
  if (_putenv(setting.c_str()) != 0) QxRaiseError(kErrSetEnvironment, directory);
}
